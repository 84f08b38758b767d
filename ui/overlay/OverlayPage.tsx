/** Placeholder mini keyboard overlay page. */
export function OverlayPage() {
  return <div data-testid="overlay-page" />;
}
