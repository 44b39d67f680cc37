// The "Billable" / "Internal" chip of entries and drafts.
export const BILLABLE_CHIP_CLASSES = "bg-billable-soft text-billable";
export const INTERNAL_CHIP_CLASSES = "bg-white/[0.06] text-ink-3";
export const CHIP_BASE_CLASSES = "inline-flex shrink-0 items-center rounded px-1.5 py-px text-[10.5px] font-semibold";

export function chipClasses(billable: boolean): string {
  return `${CHIP_BASE_CLASSES} ${billable ? BILLABLE_CHIP_CLASSES : INTERNAL_CHIP_CLASSES}`;
}

export function BillableChip({ billable }: { billable: boolean }) {
  return <span className={chipClasses(billable)}>{billable ? "Billable" : "Internal"}</span>;
}

/** A round dot in a project's colour. */
export function ProjectDot({ color, size = 8 }: { color: string; size?: number }) {
  return <span aria-hidden="true" className="inline-block shrink-0 rounded-full" style={{ width: size, height: size, background: color }} />;
}
