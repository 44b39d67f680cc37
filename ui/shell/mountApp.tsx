import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./AppRoot";
import { startAmbientMotion } from "./ambientMotion";
import { answerReleaseChecks } from "./pageHoldsWork";

/** Renders the root into #root, with React's development checks on. */
export function mountApp(): void {
  const element = document.getElementById("root");
  if (!element) return;
  startAmbientMotion();
  answerReleaseChecks();
  createRoot(element).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
