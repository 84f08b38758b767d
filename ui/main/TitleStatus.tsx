import type { CSSProperties } from "react";
import { NO_SOUND_NOTICE, NO_SOUND_SERVER_NOTICE, soundEngine, type SoundEngine } from "../audio/SoundEngine";
import { useOutputNotice } from "../audio/useOutputNotice";
import { StatusDot } from "./StatusDot";

interface Status {
  text: string;
  color: string;
}

const ONLINE: Status = { text: "ONLINE", color: "#00ff88" };
/** What the title bar says while the sound engine cannot use its own output. */
const BY_NOTICE: Readonly<Record<string, Status>> = {
  [NO_SOUND_SERVER_NOTICE]: { text: "WEB AUDIO", color: "#ffe600" },
  [NO_SOUND_NOTICE]: { text: "NO SOUND", color: "#ff0044" },
};

/** The title bar's status: where the sound goes, in a word; the SOUND card's note says why. */
export function TitleStatus({ engine = soundEngine }: { engine?: SoundEngine }) {
  const notice = useOutputNotice(engine);
  const status = (notice && BY_NOTICE[notice]) || ONLINE;
  return (
    <span
      className="title-status"
      data-testid="title-status"
      title={notice ?? undefined}
      style={{ "--status-color": status.color } as CSSProperties}
    >
      <StatusDot />
      {status.text}
    </span>
  );
}
