import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { usePacks } from "../../audio/packs/usePacks";
import { useShownAgain } from "../panelShown";

interface RemovePackControlProps {
  folder: string;
  name: string;
  /** The button's text: "remove" on a pack card, "Remove" on a broken one. */
  label?: string;
}

/**
 * Removes a pack from the packs folder, after asking. The question takes the focus on its
 * safe answer, "keep"; Escape keeps the pack too, and either gives the focus back to "remove".
 */
export function RemovePackControl({ folder, name, label = "remove" }: RemovePackControlProps) {
  const removePack = usePacks((state) => state.removePack);
  const [confirming, setConfirming] = useState(false);
  const opener = useRef<HTMLButtonElement>(null);
  const keep = useRef<HTMLButtonElement>(null);
  // Focus moves only after a question opened or closed here, not when the panel is built.
  const moved = useRef(false);
  useShownAgain(() => setConfirming(false));
  useEffect(() => {
    if (!moved.current) return;
    moved.current = false;
    (confirming ? keep : opener).current?.focus();
  }, [confirming]);

  const answer = (ask: boolean) => {
    moved.current = true;
    setConfirming(ask);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    answer(false);
  };

  if (!confirming) {
    return (
      <button
        type="button"
        className="user-pack-button"
        ref={opener}
        aria-label={`remove ${name}`}
        onClick={() => answer(true)}
      >
        {label}
      </button>
    );
  }
  return (
    <>
      <span className="user-pack-question">Remove {name}?</span>
      <button type="button" className="user-pack-button danger" onKeyDown={onKeyDown} onClick={() => void removePack(folder)}>
        remove
      </button>
      <button type="button" className="user-pack-button" ref={keep} onKeyDown={onKeyDown} onClick={() => answer(false)}>
        keep
      </button>
    </>
  );
}
