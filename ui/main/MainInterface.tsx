/** Placeholder main interface; replaced by the real frame and panels. */
export function MainInterface() {
  return <div data-testid="main-interface">Brimtone</div>;
}
