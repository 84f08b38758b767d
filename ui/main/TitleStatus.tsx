import type { CSSProperties } from "react";
import { NO_SOUND_NOTICE, NO_SOUND_SERVER_NOTICE, soundEngine, type SoundEngine } from "../audio/engine/SoundEngine";
import { useOutputNotice } from "../audio/output/useOutputNotice";
import { muteDescription, muteLabel, useMuteState } from "../audio/engine/muteState";
import { StatusDot } from "./StatusDot";

interface Status {
  text: string;
  color: string;
}

const ONLINE: Status = { text: "ONLINE", color: "#00ff88" };
const MUTED_COLOR = "#ffe600";
/** What the title bar says while the sound engine cannot use its own output. */
const BY_NOTICE: Readonly<Record<string, Status>> = {
  [NO_SOUND_SERVER_NOTICE]: { text: "WEB AUDIO", color: "#ffe600" },
  [NO_SOUND_NOTICE]: { text: "NO SOUND", color: "#ff0044" },
};

/**
 * The title bar's status: where the sound goes, in a word; the SOUND card's note says why.
 * A mute, the user's or an automatic one, says so first: it is what the user asked for.
 */
export function TitleStatus({ engine = soundEngine }: { engine?: SoundEngine }) {
  const notice = useOutputNotice(engine);
  const mute = useMuteState();
  const muted = muteLabel(mute);
  const status = muted ? { text: muted, color: MUTED_COLOR } : (notice && BY_NOTICE[notice]) || ONLINE;
  const description = muted ? muteDescription(mute) : notice;
  return (
    <span
      className={muted ? "title-status is-muted" : "title-status"}
      data-testid="title-status"
      title={description ?? undefined}
      style={{ "--status-color": status.color } as CSSProperties}
    >
      <StatusDot />
      {status.text}
    </span>
  );
}
