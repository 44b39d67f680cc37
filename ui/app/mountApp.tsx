import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./AppRoot";
import { startAmbientMotion } from "./ambientMotion";
import { backend } from "../kit/ipcBackend";
import { todayKey } from "../kit/format";
import { answerReleaseChecks } from "./pageHoldsWork";
import { readEarly } from "./startup";
import { answerPlaceQuestions, openingPlace } from "../kit/windowPlace";
import { shellValues } from "../kit/shellValues";
import { markPlatform } from "../kit/shellMarker";

/** Renders the root into #root, with React's development checks on. */
export function mountApp(): void {
  const element = document.getElementById("root");
  if (!element) return;
  markPlatform(shellValues().platform, document.documentElement);
  // The day the page opens on: a page made again opens where the last one was.
  readEarly(backend, openingPlace()?.date ?? todayKey());
  startAmbientMotion();
  answerReleaseChecks();
  answerPlaceQuestions();
  createRoot(element).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
