import { useAnnouncement } from "./announcer";
import "./controls.css";

/**
 * The page's one polite live region, not drawn: every status change that matters is said
 * through it, once. Keyed by the serial, so a repeated text is a new node and is read again.
 */
export function StatusAnnouncer() {
  const { text, serial } = useAnnouncement();
  return (
    <div className="visually-hidden" role="status" aria-live="polite" data-testid="status-announcer">
      {serial > 0 && <span key={serial}>{text}</span>}
    </div>
  );
}
