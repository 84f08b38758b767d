import { createContext, useContext, useRef, type ButtonHTMLAttributes, type KeyboardEvent, type ReactNode } from "react";
import { rovingTarget } from "./rovingFocus";

/** Whether some card of the group around is the chosen one; true outside a group. */
const GroupHasChoice = createContext(true);

interface ChoiceGroupProps {
  className: string;
  labelledBy: string;
  /** Whether one of the cards is the chosen one (a stored choice may name none). */
  hasChoice: boolean;
  children: ReactNode;
}

/**
 * A grid of choice cards as one radio group: one Tab stop (the chosen card), and the arrow
 * keys, Home and End move to another card and choose it, as radio buttons do.
 */
export function ChoiceGroup({ className, labelledBy, hasChoice, children }: ChoiceGroupProps) {
  const group = useRef<HTMLDivElement>(null);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const cards = [...(group.current?.querySelectorAll<HTMLButtonElement>('[role="radio"]') ?? [])];
    const at = cards.indexOf(event.target as HTMLButtonElement);
    if (at < 0) return;
    const next = rovingTarget(event.key, at, cards.length);
    if (next === null) return;
    event.preventDefault();
    cards[next].focus();
    cards[next].click();
  };
  return (
    <div className={className} role="radiogroup" aria-labelledby={labelledBy} ref={group} onKeyDown={onKeyDown}>
      <GroupHasChoice value={hasChoice}>{children}</GroupHasChoice>
    </div>
  );
}

interface ChoiceCardProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "onClick" | "className"> {
  /** Names the card's own look: the class `<kind>-card`. */
  kind: string;
  selected: boolean;
  onChoose: () => void;
  children: ReactNode;
}

/** One card of a choice grid (profiles, themes): a radio button of its group; the chosen one is marked. */
export function ChoiceCard({ kind, selected, onChoose, children, ...rest }: ChoiceCardProps) {
  const groupHasChoice = useContext(GroupHasChoice);
  return (
    <button
      type="button"
      role="radio"
      className={`ctl-card ${kind}-card${selected ? " selected" : ""}`}
      aria-checked={selected}
      // With nothing chosen every card stays a Tab stop, so the group can still be reached.
      tabIndex={selected || !groupHasChoice ? 0 : -1}
      onClick={onChoose}
      {...rest}
    >
      {children}
    </button>
  );
}
