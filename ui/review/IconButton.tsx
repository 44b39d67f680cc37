import type { ReactNode, Ref } from "react";

export interface IconButtonProps {
  /** Tooltip and accessible name: the button itself shows only its icon. */
  label: string;
  className: string;
  onClick: () => void;
  buttonRef?: Ref<HTMLButtonElement>;
  children: ReactNode;
}

export function IconButton({ label, className, onClick, buttonRef, children }: IconButtonProps) {
  return (
    <button ref={buttonRef} type="button" title={label} aria-label={label} className={`btn-pop ${className}`} onClick={onClick}>
      {children}
    </button>
  );
}
