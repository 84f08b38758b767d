import { create } from "zustand";

interface Announcement {
  text: string;
  /** Grows with every announcement, so the same words said twice are read twice. */
  serial: number;
}

/** What the page's one polite live region says next. */
export const useAnnouncement = create<Announcement>()(() => ({ text: "", serial: 0 }));

/** Says `text` once to assistive technology, politely (after what it is reading). */
export function announce(text: string): void {
  if (text.trim() === "") return;
  useAnnouncement.setState((now) => ({ text, serial: now.serial + 1 }));
}
