import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { PageRoot } from "./app/PageRoot";
// One stylesheet for both windows: it also carries the overlay's transparency.
import "./styles/index.css";

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <PageRoot />
    </StrictMode>,
  );
}
