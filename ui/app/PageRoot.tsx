import { useEffect, useState } from "react";
import { MainInterface } from "../main/MainInterface";
import { OverlayPage } from "../overlay/OverlayPage";

type PageKind = "main" | "overlay";

/** Which page this window shows, read from the "overlay" query parameter. */
export function pageKindFromSearch(search: string): PageKind {
  return new URLSearchParams(search).get("overlay") === "mini-keyboard" ? "overlay" : "main";
}

/**
 * Renders nothing until mounted, then the main interface or the mini keyboard
 * overlay for the rest of the page's life.
 */
export function PageRoot() {
  const [kind, setKind] = useState<PageKind | null>(null);

  useEffect(() => {
    setKind(pageKindFromSearch(window.location.search));
  }, []);

  if (kind === null) return null;
  return kind === "overlay" ? <OverlayPage /> : <MainInterface />;
}
