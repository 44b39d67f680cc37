import { useMemo, useState } from "react";
import { activeSeconds } from "../capture/blocks";
import { AppBreakdown } from "../capture/AppBreakdown";
import { ScreenPermissionPrompt } from "../capture/PermissionPrompt";
import { Timeline } from "../capture/Timeline";
import { TIMELINE_CAPTION_HEIGHT } from "../capture/TimelineZoom";
import type { DayViewProps } from "./dayViewProps";
import { DayBreakdown } from "./DayBreakdown";
import { DayHeader } from "./DayHeader";
import { billableMinutes, shownEntries } from "./dayFigures";
import { EmptyDay } from "./EmptyDay";
import { EntriesPanel } from "./EntriesPanel";
import { ExportDialog } from "./ExportDialog";
import { UpdateBanner } from "../updates/UpdateBanner";

type ActivityMode = "timeline" | "list";

/**
 * The day under review: header, banners, then either the empty state or the captured
 * activity beside the entries. Holds no day data: everything comes from the root.
 */
export function DayView(props: DayViewProps) {
  const { date, blocks, entries, analyzing } = props;
  const [exportOpen, setExportOpen] = useState(false);
  const [mode, setMode] = useState<ActivityMode>("timeline");

  const tracked = useMemo(() => activeSeconds(blocks), [blocks]);
  const shown = useMemo(() => shownEntries(entries), [entries]);
  const hasSuggestions = shown.some((e) => e.status === "suggested");

  return (
    <div className="flex h-full min-w-0 flex-col">
      <DayHeader
        date={date}
        today={props.today}
        onDateChange={props.onDateChange}
        trackedSeconds={tracked}
        billableMinutes={billableMinutes(shown)}
        analyzing={analyzing}
        busy={props.otherDayAnalyzing}
        hasSuggestions={hasSuggestions}
        onAnalyze={props.onAnalyze}
      />
      {props.titlesMissing && <ScreenPermissionPrompt />}
      <UpdateBanner />
      {blocks.length === 0 && entries.length === 0 ? (
        <EmptyDay live={props.live} onSeedDemo={() => void props.onSeedDemo()} />
      ) : (
        <div className="flex min-h-0 flex-1">
          <section
            aria-label="Day timeline"
            data-timeline=""
            className="w-[32%] min-w-[280px] max-w-[360px] shrink-0 overflow-y-scroll border-r border-line bg-surface"
          >
            <div className={`glass sticky top-0 z-20 flex ${TIMELINE_CAPTION_HEIGHT} items-center justify-between px-4`}>
              <span className="ledger-label">Captured activity</span>
              <ModeSwitch mode={mode} onChange={setMode} />
            </div>
            {mode === "timeline" ? <Timeline blocks={blocks} date={date} now={props.now} meetings={props.meetings} /> : <AppBreakdown blocks={blocks} />}
          </section>
          <section aria-label="Time entries" className="min-w-0 flex-1 overflow-y-scroll">
            <EntriesPanel
              entries={entries}
              projects={props.projects}
              blocks={blocks}
              hasApiKey={props.hasApiKey}
              analyzing={analyzing}
              streamDrafts={props.streamDrafts}
              analyzeGen={props.analyzeGen}
              onApprove={(e) => void props.onApprove(e)}
              onApproveAll={() => void props.onApproveAll()}
              onSave={(e) => void props.onSave(e)}
              onSaveProject={(p) => void props.onSaveProject(p)}
              onDelete={(e) => void props.onDelete(e)}
              onDismiss={(e) => void props.onDismiss(e)}
              onRestore={(e) => void props.onRestore(e)}
              onExport={() => setExportOpen(true)}
              onStopAnalysis={props.onStopAnalysis}
            />
            <DayBreakdown blocks={blocks} entries={shown} />
          </section>
        </div>
      )}
      {exportOpen && <ExportDialog entries={shown} onClose={() => setExportOpen(false)} onCopied={props.onCopied} />}
    </div>
  );
}

const MODES: { key: ActivityMode; label: string }[] = [
  { key: "timeline", label: "Timeline" },
  { key: "list", label: "List" },
];

function ModeSwitch({ mode, onChange }: { mode: ActivityMode; onChange: (mode: ActivityMode) => void }) {
  return (
    <div className="flex rounded-md bg-card-2 p-0.5">
      {MODES.map((m) => (
        <button
          key={m.key}
          type="button"
          aria-pressed={m.key === mode}
          className={`rounded px-2 py-0.5 text-[11px] font-medium ${m.key === mode ? "bg-white/[0.14] text-ink" : "text-ink-3 hover:text-ink-2"}`}
          onClick={() => onChange(m.key)}
        >
          {m.label}
        </button>
      ))}
    </div>
  );
}
