import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { PageRoot } from "./shell/PageRoot";

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <PageRoot />
    </StrictMode>,
  );
}
