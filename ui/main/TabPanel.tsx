import { useState, type ReactNode } from "react";
import { PanelShownContext } from "./panelShown";
import { tabElementId, tabPanelElementId, type TabId } from "./tabs";

interface TabPanelProps {
  tab: TabId;
  open: boolean;
  children: ReactNode;
}

/**
 * A tab's panel, built on its tab's first opening and kept: behind another tab it is only
 * hidden, with `visibility` and `content-visibility`, which keep its boxes. This web engine
 * keeps memory for good for every element dropped from the page and for every box torn
 * down by `display: none`, so a panel rebuilt or display-toggled on each visit grew the
 * web process with every tab switch. Panels learn whether they are shown through
 * `usePanelShown` and do no work per press meanwhile.
 */
export function TabPanel({ tab, open, children }: TabPanelProps) {
  const [built, setBuilt] = useState(open);
  if (open && !built) setBuilt(true);
  if (!built) return null;
  return (
    <PanelShownContext value={open}>
      <div
        className={open ? "tab-panel is-open" : "tab-panel"}
        role="tabpanel"
        id={tabPanelElementId(tab)}
        aria-labelledby={tabElementId(tab)}
      >
        {children}
      </div>
    </PanelShownContext>
  );
}
