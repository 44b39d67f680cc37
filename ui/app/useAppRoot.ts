// The root's state and actions: what more than one view needs, kept fresh after
// every change, on a 30-second poll in the shell and on window focus. Views own no
// shared data; they get it, and the actions, as properties from here.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { backend as defaultBackend } from "../kit/ipcBackend";
import type { Backend, ScreenPermission } from "../store/backend";
import type { ConfirmDialogProps } from "./ConfirmDialog";
import { approveAllSuggested, clearDayData, readDay, sampleSpansUntil, seedSampleDay } from "./dayData";
import { clearDayQuestion, dayHoldings, sampleDayQuestion } from "./dayLoss";
import { todayKey } from "../kit/format";
import { usePageVisible } from "../kit/pageVisibility";
import { markShellBody } from "../kit/shellMarker";
import { createSettingWriter, mergeStored } from "./settingWriter";
import { startOnce, takeBase, takeDay } from "./startup";
import { useNotify } from "./useNotify";
import { noteDate, noteView, openingPlace } from "../kit/windowPlace";
import { growWindowAfterOnboarding, shrinkWindowForOnboarding } from "./windowSizing";
import type { InvoicesViewProps, ProjectsViewProps, SettingsViewProps, ViewId } from "../kit/viewProps";
import type { DayViewProps } from "../review/dayViewProps";
import { useDayMeetings } from "../calendar/useDayMeetings";
import { buildBlocks, markPersonal } from "../capture/blocks";
import {
  analysisOn,
  analyzeDay,
  NO_RUN,
  rewriteMessage,
  type ReviewedCount,
  REWRITE_LABEL,
  startAnalysis,
  type AnalysisHost,
  type AnalysisRun,
} from "../drafts/analysis";
import { runSwitch } from "../drafts/runStop";
import { settingValue } from "../store/settings";
import { scheduleUpdateChecks } from "../updates/updates";
import type { Entry, Project, SettingsMap, Span, TrackingStatus } from "../store/types";

export const POLL_MS = 30_000;
export const SETTING_FAILED = "Couldn't save a setting — check Settings and try again.";

/** Today's date key and the current time in epoch seconds. */
function readClock(): { today: string; now: number } {
  return { today: todayKey(), now: Math.floor(Date.now() / 1000) };
}

/** Keeps the old value when the new one holds the same data, so a poll that brings nothing new renders nothing. */
function keepIfSame<T>(next: T): (prev: T) => T {
  return (prev) => (prev === next || JSON.stringify(prev) === JSON.stringify(next) ? prev : next);
}

const noId = (e: Entry): boolean => e.id === null || e.id === undefined;

export function useAppRoot(backend: Backend = defaultBackend) {
  const live = backend.live;
  // A page the shell made again opens where the last one was left.
  const [view, setView] = useState<ViewId>(() => openingPlace()?.view ?? "day");
  const [date, setDate] = useState<string>(() => openingPlace()?.date ?? todayKey());
  // Read again on every poll: a poll that brings the same data changes nothing else,
  // and the views still have to see midnight pass and the now line move.
  const [clock, setClock] = useState(readClock);
  const [spans, setSpans] = useState<Span[]>([]);
  const [entries, setEntries] = useState<Entry[]>([]);
  const [projects, setProjects] = useState<Project[]>([]);
  const [settings, setSettings] = useState<SettingsMap>({});
  const [status, setStatus] = useState<TrackingStatus | null>(null);
  const [permission, setPermission] = useState<ScreenPermission>("na");
  const [analysis, setAnalysis] = useState<AnalysisRun>(NO_RUN);
  const [confirmCount, setConfirmCount] = useState<ReviewedCount | null>(null);
  // The question before a day action that would delete captured activity or entries.
  const [dayQuestion, setDayQuestion] = useState<ConfirmDialogProps | null>(null);
  const [onboarding, setOnboarding] = useState(false);
  const { toast, notify } = useNotify();

  // The selected date as of now, for dropping loads that finish after the user moved on.
  const dateRef = useRef(date);
  dateRef.current = date;

  const loadDay = useCallback(
    async (d: string) => {
      const day = await takeDay(backend, d);
      // A load for a date that is no longer selected must not show its data under another day.
      if (d !== dateRef.current) return;
      setSpans(keepIfSame(day.spans));
      setEntries(keepIfSame(day.entries));
    },
    [backend],
  );

  const notifyRef = useRef(notify);
  notifyRef.current = notify;
  const [writer] = useState(() =>
    createSettingWriter(
      (key, value) => backend.setSetting(key, value),
      // The typed text stays on screen, to be corrected or typed again.
      () => notifyRef.current(SETTING_FAILED, "error"),
    ),
  );

  /**
   * Reads the stored settings; gives the update of the root's map, in which keys
   * written since the read began (or still being written) keep their local value.
   */
  const readSettings = useCallback(async () => {
    const mark = writer.mark();
    const stored = await backend.getSettings();
    const held = writer.heldSince(mark);
    return (prev: SettingsMap) => keepIfSame(mergeStored(prev, stored, held))(prev);
  }, [backend, writer]);

  const loadBase = useCallback(async () => {
    const mark = writer.mark();
    const base = await takeBase(backend);
    const held = writer.heldSince(mark);
    setProjects(keepIfSame(base.projects));
    setSettings((prev) => keepIfSame(mergeStored(prev, base.settings, held))(prev));
    setStatus(keepIfSame<TrackingStatus | null>(base.status));
  }, [backend, writer]);

  const readStatus = useCallback(async () => {
    setStatus(keepIfSame<TrackingStatus | null>(await backend.trackingStatus()));
  }, [backend]);

  // Start-up, once per page.
  useEffect(() => {
    if (live) markShellBody();
    scheduleUpdateChecks();
    startOnce(backend, {
      today: dateRef.current,
      loadBase,
      loadDay,
      onPermission: setPermission,
      onNeedsOnboarding: async () => {
        await shrinkWindowForOnboarding(live);
        setOnboarding(true);
      },
    });
  }, [backend, live, loadBase, loadDay]);

  useEffect(() => noteView(view), [view]);
  useEffect(() => noteDate(date), [date]);

  // The day reload on date change, also once at mount. Should it fail, what is shown
  // is another day's: the new day shows empty rather than let "Approve all" or an
  // export act on the other day's entries under this day's name.
  useEffect(() => {
    loadDay(date).catch(() => {
      if (date !== dateRef.current) return;
      setSpans([]);
      setEntries([]);
    });
  }, [date, loadDay]);

  // Coming back to the day view reads the day again: the other views change its
  // entries behind it (creating an invoice marks them exported), and an edit saved
  // from the old copy would store the old status again, billing the entry twice.
  const shownView = useRef(view);
  useEffect(() => {
    const back = view === "day" && shownView.current !== "day";
    shownView.current = view;
    if (back) loadDay(dateRef.current).catch(() => {});
  }, [view, loadDay]);

  // Poll in the shell while the window is shown: status always, the day only while
  // today is shown in the day view. The preview has nothing to poll but follows the
  // clock the same way. Coming back into view polls at once.
  const visible = usePageVisible();
  const polledInView = useRef(true);
  useEffect(() => {
    if (!visible) {
      polledInView.current = false;
      return;
    }
    const poll = () => {
      setClock(readClock());
      if (!live) return;
      readStatus()
        .then(() => (date === todayKey() && view === "day" ? loadDay(date) : undefined))
        .catch(() => {});
    };
    if (!polledInView.current) poll();
    polledInView.current = true;
    const timer = setInterval(poll, POLL_MS);
    return () => clearInterval(timer);
  }, [live, visible, date, view, readStatus, loadDay]);

  // Permission on focus, shell only.
  useEffect(() => {
    if (!live) return;
    const onFocus = () => {
      backend.screenPermission().then(setPermission, () => {});
    };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [backend, live]);

  const writeSetting = useCallback((key: string, value: string) => {
    setSettings((prev) => ({ ...prev, [key]: value }));
    return writer(key, value);
  }, [writer]);

  const refreshSettings = useCallback(async () => {
    setSettings(await readSettings());
  }, [readSettings]);
  // A failed read leaves the shown settings as they were.
  const rereadSettings = useCallback(() => refreshSettings().catch(() => {}), [refreshSettings]);

  const togglePaused = useCallback(async () => {
    if (!status) return;
    await backend.setPaused(!status.paused);
    await readStatus();
  }, [backend, status, readStatus]);

  /** Runs an action, then reloads the selected day; a failure stops it silently. */
  const thenReload = useCallback(
    (action: () => Promise<unknown>, after?: () => void) =>
      action()
        .then(() => loadDay(date))
        .then(after)
        .catch(() => {}),
    [date, loadDay],
  );

  /**
   * Runs a day action at once when the day (read afresh) holds nothing, else asks
   * first, saying what goes; the action keeps the day it was asked for.
   */
  const askFirst = useCallback(
    async (question: typeof clearDayQuestion, run: (d: string) => Promise<void>) => {
      const d = date;
      const asked = question(dayHoldings(await readDay(backend, d)), d, todayKey());
      if (!asked) return run(d);
      setDayQuestion({
        ...asked,
        onCancel: () => setDayQuestion(null),
        onConfirm: () => {
          setDayQuestion(null);
          void run(d);
        },
      });
    },
    [backend, date],
  );

  const loadSampleDay = useCallback(
    () =>
      askFirst(sampleDayQuestion, (d) =>
        seedSampleDay(backend, d, sampleSpansUntil(d, live ? Math.floor(Date.now() / 1000) : null))
          .then(loadBase)
          .then(() => loadDay(d))
          .then(() => notify("Sample day loaded."))
          .catch(() => {}),
      ).catch(() => {}),
    [askFirst, backend, live, loadBase, loadDay, notify],
  );

  const clearDay = useCallback(
    () =>
      askFirst(clearDayQuestion, (d) =>
        clearDayData(backend, d)
          .then(() => loadDay(d))
          .then(() => notify("Day cleared."))
          .catch(() => {}),
      ).catch(() => {}),
    [askFirst, backend, loadDay, notify],
  );

  const onApprove = useCallback(
    async (e: Entry) => (noId(e) ? undefined : thenReload(() => backend.setEntryStatus(e.id!, "approved"))),
    [backend, thenReload],
  );
  const onApproveAll = useCallback(() => thenReload(() => approveAllSuggested(backend, entries)), [backend, entries, thenReload]);
  const onSave = useCallback((e: Entry) => thenReload(() => backend.upsertEntry(e)), [backend, thenReload]);
  const onDelete = useCallback(
    async (e: Entry) => (noId(e) ? undefined : thenReload(() => backend.deleteEntry(e.id!))),
    [backend, thenReload],
  );
  const onDismiss = useCallback(
    async (e: Entry) =>
      noId(e)
        ? undefined
        : thenReload(
            () => backend.setEntryStatus(e.id!, "dismissed"),
            () => notify("Dismissed — it won't come back when you re-analyze."),
          ),
    [backend, notify, thenReload],
  );
  const onRestore = useCallback(
    async (e: Entry) => (noId(e) ? undefined : thenReload(() => backend.setEntryStatus(e.id!, "suggested"))),
    [backend, thenReload],
  );
  const onCopied = useCallback(
    (label: string) => {
      notify(`${label} copied to clipboard.`);
      loadDay(date).catch(() => {});
    },
    [date, loadDay, notify],
  );

  const reloadProjects = useCallback(async () => setProjects(keepIfSame(await backend.listProjects())), [backend]);
  const onSaveProject = useCallback(
    (p: Project) => backend.upsertProject(p).then(reloadProjects).catch(() => {}),
    [backend, reloadProjects],
  );
  const onDeleteProject = useCallback(
    (id: number) => backend.deleteProject(id).then(reloadProjects).catch(() => {}),
    [backend, reloadProjects],
  );

  const meetings = useDayMeetings(settings, date);
  const personalKeywords = settingValue(settings, "personal_keywords");
  const blocks = useMemo(() => markPersonal(buildBlocks(spans), personalKeywords), [spans, personalKeywords]);
  const hasApiKey =
    settingValue(settings, "api_key").trim() !== "" || settingValue(settings, "gateway_key").trim() !== "";

  const analysisHost: AnalysisHost = useMemo(
    () => ({ date, blocks, projects, meetings, settings, notify, loadDay, setAnalysis, askConfirmation: setConfirmCount }),
    [date, blocks, projects, meetings, settings, notify, loadDay],
  );
  const [runs] = useState(runSwitch);
  const runAnalysis = useCallback(
    () => void analyzeDay({ ...analysisHost, signal: runs.begin() }, backend),
    [analysisHost, backend, runs],
  );
  const onAnalyze = useCallback(
    () => void startAnalysis(analysisHost, backend, runAnalysis),
    [analysisHost, backend, runAnalysis],
  );

  const dayProps: DayViewProps = useMemo(
    () => ({
      titlesMissing: permission === "denied",
      date,
      today: clock.today,
      now: clock.now,
      onDateChange: (d: string) => {
        dateRef.current = d;
        setDate(d);
      },
      blocks,
      entries,
      projects,
      meetings,
      ...analysisOn(analysis, date),
      hasApiKey,
      live,
      onAnalyze,
      onStopAnalysis: runs.stop,
      onApprove,
      onApproveAll,
      onSave,
      onSaveProject,
      onDelete,
      onDismiss,
      onRestore,
      onSeedDemo: loadSampleDay,
      onCopied,
    }),
    [permission, date, clock, blocks, entries, projects, meetings, analysis, hasApiKey, live, onAnalyze, runs, onApprove,
      onApproveAll, onSave, onSaveProject, onDelete, onDismiss, onRestore, loadSampleDay, onCopied],
  );
  const projectsProps: ProjectsViewProps = useMemo(
    () => ({ projects, onSave: onSaveProject, onDelete: onDeleteProject }),
    [projects, onSaveProject, onDeleteProject],
  );
  const invoicesProps: InvoicesViewProps = useMemo(
    () => ({ projects, settings, onSettingsStored: rereadSettings, notify }),
    [projects, settings, rereadSettings, notify],
  );
  const settingsProps: SettingsViewProps = useMemo(
    () => ({
      settings,
      status,
      live,
      onChange: writeSetting,
      onRefreshSettings: rereadSettings,
      onTogglePaused: () => togglePaused().catch(() => {}),
      onSeedDemo: loadSampleDay,
      onClearDay: clearDay,
    }),
    [settings, status, live, writeSetting, rereadSettings, togglePaused, loadSampleDay, clearDay],
  );

  // The root's copy also takes the reminder values onboarding stored, so the
  // settings view shows them without a reload.
  const onOnboardingDone = useCallback(
    (stored: SettingsMap) => {
      setOnboarding(false);
      void growWindowAfterOnboarding(live);
      setSettings((prev) => ({ ...prev, ...stored, onboarded: "1" }));
      readStatus().catch(() => {});
    },
    [live, readStatus],
  );

  const confirm: ConfirmDialogProps | null =
    confirmCount === null
      ? dayQuestion
      : {
          message: rewriteMessage(confirmCount),
          confirmLabel: REWRITE_LABEL,
          onCancel: () => setConfirmCount(null),
          onConfirm: () => {
            setConfirmCount(null);
            runAnalysis();
          },
        };

  return {
    view,
    onNavigate: setView,
    status,
    live,
    toast,
    confirm,
    onboarding: onboarding ? { backend, onDone: onOnboardingDone } : null,
    day: dayProps,
    projects: projectsProps,
    invoices: invoicesProps,
    settings: settingsProps,
  };
}
