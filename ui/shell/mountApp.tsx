import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./AppRoot";
import { startAmbientMotion } from "./ambientMotion";
import { backend } from "./backend";
import { todayKey } from "./format";
import { answerReleaseChecks } from "./pageHoldsWork";
import { readEarly } from "./startup";

/** Renders the root into #root, with React's development checks on. */
export function mountApp(): void {
  const element = document.getElementById("root");
  if (!element) return;
  readEarly(backend, todayKey());
  startAmbientMotion();
  answerReleaseChecks();
  createRoot(element).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
