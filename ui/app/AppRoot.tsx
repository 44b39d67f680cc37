// The interface's one root component: the rail, the selected view, the confirmation
// dialog and the toast, over the state and actions of useAppRoot.
import { memo, useEffect, useState } from "react";
import { DayView } from "../review/DayView";
import { InvoicesView } from "../invoices/InvoicesView";
import { ProjectsView } from "../projects/ProjectsView";
import { Onboarding } from "../onboarding/Onboarding";
import { backend as defaultBackend } from "../kit/ipcBackend";
import type { Backend } from "../store/backend";
import { ConfirmDialog } from "./ConfirmDialog";
import { isMac, PlatformProvider } from "../kit/platformText";
import { Sidebar } from "./Sidebar";
import { DRAG_REGION } from "../kit/dragRegion";
import { shellValues } from "../kit/shellValues";
import { Toast } from "./Toast";
import { useAppRoot } from "./useAppRoot";
import { WindowLayer } from "../kit/WindowLayer";
import { lazySettingsView } from "./LazySettingsView";
import type { InvoicesViewProps, ProjectsViewProps, SettingsViewProps } from "../kit/viewProps";
import type { DayViewProps } from "../review/dayViewProps";

// Loaded once the first view has painted, so that its first opening draws at once.
const settingsChunk = lazySettingsView(() => import("../settings/SettingsView"));
export const loadSettingsView = settingsChunk.load;
const SettingsView = settingsChunk.SettingsView;

/** After the frame that shows what is rendered now, when the page is otherwise idle. */
function whenPaintedAndIdle(work: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(work, 250);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

export function AppRoot({ backend = defaultBackend }: { backend?: Backend }) {
  const root = useAppRoot(backend);
  const platform = root.status?.platform ?? null;
  const [trayHost] = useState(() => shellValues().trayHost);
  useEffect(() => whenPaintedAndIdle(() => void loadSettingsView().catch(() => {})), []);
  return (
    <PlatformProvider platform={platform} trayHost={trayHost}>
      <div className="flex h-full">
        {/* The Mac's title bar lies over the page; elsewhere the window has its own. */}
        {root.live && isMac(platform) && (
          <div {...DRAG_REGION} aria-hidden="true" className="fixed inset-x-0 top-0 z-30 h-6" />
        )}
        <Sidebar
          view={root.view}
          onNavigate={root.onNavigate}
          status={root.status}
          live={root.live}
          onTogglePaused={root.settings.onTogglePaused}
        />
        <main className="min-w-0 flex-1 overflow-hidden">
          <ViewSwitch {...selectedView(root)} />
        </main>
        {root.confirm && <ConfirmDialog {...root.confirm} />}
        {root.onboarding && (
          <WindowLayer>
            <Onboarding {...root.onboarding} />
          </WindowLayer>
        )}
        <Toast toast={root.toast} />
      </div>
    </PlatformProvider>
  );
}

type ViewSwitchProps =
  | { view: "day"; props: DayViewProps }
  | { view: "projects"; props: ProjectsViewProps }
  | { view: "invoices"; props: InvoicesViewProps }
  | { view: "settings"; props: SettingsViewProps };

function selectedView(root: ReturnType<typeof useAppRoot>): ViewSwitchProps {
  switch (root.view) {
    case "day":
      return { view: "day", props: root.day };
    case "projects":
      return { view: "projects", props: root.projects };
    case "invoices":
      return { view: "invoices", props: root.invoices };
    case "settings":
      return { view: "settings", props: root.settings };
  }
}

/**
 * Only the selected view is mounted, and it renders again only when its own
 * properties change (a poll that brings a new status leaves the day view alone).
 */
const ViewSwitch = memo(function ViewSwitch(props: ViewSwitchProps) {
  switch (props.view) {
    case "day":
      return <DayView {...props.props} />;
    case "projects":
      return <ProjectsView {...props.props} />;
    case "invoices":
      return <InvoicesView {...props.props} />;
    case "settings":
      return <SettingsView {...props.props} />;
  }
});
