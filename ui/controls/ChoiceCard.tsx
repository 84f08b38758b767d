import type { ButtonHTMLAttributes, ReactNode } from "react";

interface ChoiceCardProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "onClick" | "className"> {
  /** Names the card's own look: the class `<kind>-card`. */
  kind: string;
  selected: boolean;
  onChoose: () => void;
  children: ReactNode;
}

/** One pressable card of a choice grid (profiles, themes); the chosen one is marked. */
export function ChoiceCard({ kind, selected, onChoose, children, ...rest }: ChoiceCardProps) {
  return (
    <button
      type="button"
      className={`ctl-card ${kind}-card${selected ? " selected" : ""}`}
      aria-pressed={selected}
      onClick={onChoose}
      {...rest}
    >
      {children}
    </button>
  );
}
