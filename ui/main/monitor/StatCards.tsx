import { memo, useEffect, useId, useState, type CSSProperties, type ReactNode } from "react";
import { Activity, Clock, Volume2, VolumeX, Zap, type LucideIcon } from "lucide-react";
import { useOutputNotice } from "../../audio/output/useOutputNotice";
import { useFigureOnClock, type PressFigures, type PressFiguresStore } from "../../input/pressFigures";
import { frameClock, type FrameWork } from "../../shell/frameClock";
import { usePageVisible } from "../../shell/usePageVisible";
import { usePanelShown, useShownAgain } from "../panelShown";
import { formatElapsed } from "./timeFormat";

function StatCard({
  label,
  icon: Icon,
  color,
  children,
  onClick,
  testId,
  note,
  checked,
}: {
  label: string;
  icon: LucideIcon;
  color: string;
  children: ReactNode;
  onClick?: () => void;
  testId: string;
  note?: string | null;
  /** A card that switches something: a switch, on or off. */
  checked?: boolean;
}) {
  const id = useId();
  const style = { "--card-color": color, borderColor: `${color}33` } as CSSProperties;
  const isSwitch = onClick !== undefined && checked !== undefined;
  const body = (
    <>
      <span className="stat-label" id={`${id}-label`}>
        <Icon size={14} strokeWidth={2} aria-hidden="true" /> {label}
      </span>
      <span className="stat-value">{children}</span>
      {note && (
        <span className="stat-note" id={`${id}-note`} data-testid={`${testId}-note`}>
          {note}
        </span>
      )}
    </>
  );
  return onClick ? (
    <button
      type="button"
      role={isSwitch ? "switch" : undefined}
      aria-checked={checked}
      // A switch is named by its label alone (its state says on or off); the note describes it.
      aria-labelledby={isSwitch ? `${id}-label` : undefined}
      aria-describedby={isSwitch && note ? `${id}-note` : undefined}
      className="stat-card is-clickable"
      style={style}
      onClick={onClick}
      data-testid={testId}
    >
      {body}
    </button>
  ) : (
    <div className="stat-card" style={style} data-testid={testId}>
      {body}
    </div>
  );
}

/**
 * Ticks once a second from the moment the monitor was created, while anyone can see it.
 */
function SessionCard() {
  const [startedAt, setStartedAt] = useState(() => Date.now());
  const [elapsed, setElapsed] = useState(0);
  // Each return to the monitor starts the session from zero.
  useShownAgain(() => {
    setStartedAt(Date.now());
    setElapsed(0);
  });
  // Ticks only while anyone can see it: the page shown and the monitor's tab open.
  const pageVisible = usePageVisible();
  const shown = usePanelShown();
  const visible = pageVisible && shown;
  useEffect(() => {
    if (!visible) return;
    // Each tick is drawn by the frame clock, at the next whole second of the session.
    const tick: FrameWork = () => {
      const seconds = Math.floor((Date.now() - startedAt) / 1000);
      setElapsed(seconds);
      frameClock.requestAt(tick, frameClock.now() + startedAt + (seconds + 1) * 1000 - Date.now(), { layout: true });
    };
    frameClock.request(tick, { layout: true });
    return () => frameClock.cancel(tick);
  }, [startedAt, visible]);
  return (
    <StatCard label="SESSION" icon={Clock} color="#c721ff" testId="stat-session">
      {formatElapsed(elapsed)}
    </StatCard>
  );
}

const numberFormat = new Intl.NumberFormat();

const totalOf = (figures: PressFigures) => figures.totalKeystrokes;
const rateOf = (figures: PressFigures) => figures.keysPerMinute;

/** The counters follow their own figure, each laid out in a frame of its own: a press redraws the value, not the cards. */
function TotalKeystrokes({ figures }: { figures: PressFiguresStore }) {
  return <>{numberFormat.format(useFigureOnClock(figures, totalOf))}</>;
}

function KeysPerMinute({ figures }: { figures: PressFiguresStore }) {
  return <>{useFigureOnClock(figures, rateOf)}</>;
}

interface StatCardsProps {
  figures: PressFiguresStore;
  soundEnabled: boolean;
  onToggleSound: () => void;
}

export const StatCards = memo(function StatCards({ figures, soundEnabled, onToggleSound }: StatCardsProps) {
  const outputNotice = useOutputNotice();
  return (
    <div className="stat-cards">
      <StatCard label="KEYSTROKES" icon={Zap} color="#00f5ff" testId="stat-keystrokes">
        <TotalKeystrokes figures={figures} />
      </StatCard>
      <StatCard label="KEYS/MIN" icon={Activity} color="#ff00aa" testId="stat-kpm">
        <KeysPerMinute figures={figures} />
      </StatCard>
      <SessionCard />
      <StatCard
        label="SOUND"
        icon={soundEnabled ? Volume2 : VolumeX}
        color={soundEnabled ? "#00ff88" : "#ff0044"}
        onClick={onToggleSound}
        checked={soundEnabled}
        testId="stat-sound"
        note={outputNotice}
      >
        {soundEnabled ? "ON" : "OFF"}
      </StatCard>
    </div>
  );
});
