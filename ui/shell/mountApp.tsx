import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./AppRoot";
import { startAmbientMotion } from "./ambientMotion";

/** Renders the root into #root, with React's development checks on. */
export function mountApp(): void {
  const element = document.getElementById("root");
  if (!element) return;
  startAmbientMotion();
  createRoot(element).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
