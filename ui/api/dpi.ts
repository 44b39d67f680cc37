/** A size in logical pixels, as the shell's window operations take it. */
export class LogicalSize {
  readonly type = "Logical";
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}

  /** The wire form: {width, height}. */
  toArgs(): { width: number; height: number } {
    return { width: this.width, height: this.height };
  }
}
