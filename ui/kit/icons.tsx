// The shared line icons: 16-unit drawings stroked in the current text colour.
import type { ReactNode, SVGProps } from "react";

export interface IconProps {
  /** Width and height in px; 15 when not given. */
  size?: number;
  className?: string;
}

export function iconProps({ size = 15, className }: IconProps): SVGProps<SVGSVGElement> {
  return {
    width: size,
    height: size,
    viewBox: "0 0 16 16",
    fill: "none",
    stroke: "currentColor",
    strokeWidth: 1.6,
    strokeLinecap: "round",
    strokeLinejoin: "round",
    className,
    "aria-hidden": true,
  };
}

function icon(name: string, drawing: ReactNode) {
  const Icon = (props: IconProps) => <svg {...iconProps(props)}>{drawing}</svg>;
  Icon.displayName = name;
  return Icon;
}

export const CheckIcon = icon("CheckIcon", <path d="M2.5 8.5l3.5 3.5 7-8" />);
export const PencilIcon = icon("PencilIcon", <path d="M11.1 2.4l2.5 2.5L5 13.5l-3 .5.5-3z" />);
export const TrashIcon = icon("TrashIcon", <path d="M2.5 4h11M6.5 4V2.5h3V4M4 4l.7 9.5h6.6L12 4M6.5 7v4M9.5 7v4" />);
export const CopyIcon = icon(
  "CopyIcon",
  <>
    <rect x="5.5" y="5.5" width="8" height="8" rx="1" />
    <path d="M10.5 5.5v-3h-8v8h3" />
  </>,
);
export const ChevronLeftIcon = icon("ChevronLeftIcon", <path d="M10 3L5 8l5 5" />);
export const ChevronRightIcon = icon("ChevronRightIcon", <path d="M6 3l5 5-5 5" />);
export const SparkleIcon = icon(
  "SparkleIcon",
  <path d="M8 1.5v3M8 11.5v3M1.5 8h3M11.5 8h3M3.9 3.9l1.8 1.8M10.3 10.3l1.8 1.8M12.1 3.9l-1.8 1.8M5.7 10.3l-1.8 1.8" />,
);
export const CloseIcon = icon("CloseIcon", <path d="M3.5 3.5l9 9M12.5 3.5l-9 9" />);
export const PlusIcon = icon("PlusIcon", <path d="M8 3v10M3 8h10" />);
export const DownloadIcon = icon("DownloadIcon", <path d="M8 2.5v7.5M4.5 7L8 10.5 11.5 7M3 13h10" />);
export const ChevronDownIcon = icon("ChevronDownIcon", <path d="M4 6.5l4 4 4-4" />);
/** Also the outline of the projects tile of the navigation rail. */
export const FOLDER_PATH =
  "M2.5 5a1.5 1.5 0 0 1 1.5-1.5h2.6l1.4 1.7H12A1.5 1.5 0 0 1 13.5 6.7v4.8A1.5 1.5 0 0 1 12 13H4a1.5 1.5 0 0 1-1.5-1.5z";
export const FolderIcon = icon("FolderIcon", <path d={FOLDER_PATH} />);
export const PauseIcon = icon("PauseIcon", <path d="M5.5 3.5v9M10.5 3.5v9" />);
export const PlayIcon = icon("PlayIcon", <path d="M5 3.2v9.6L12.4 8z" fill="currentColor" stroke="none" />);
export const StopIcon = icon("StopIcon", <rect x="4" y="4" width="8" height="8" rx="1.5" fill="currentColor" stroke="none" />);
export const UndoIcon = icon(
  "UndoIcon",
  <>
    <path d="M3.5 4.2v3.2h3.2" />
    <path d="M3.8 7.4a4.9 4.9 0 1 0 1.3-3.4" />
  </>,
);

/** Three quarters of a circle, turning continuously. */
export function SpinnerIcon(props: IconProps) {
  const base = iconProps(props);
  return (
    <svg {...base} className={["animate-spin", props.className].filter(Boolean).join(" ")}>
      <path d="M8 1.5A6.5 6.5 0 1 1 1.5 8" />
    </svg>
  );
}
