export const LOADING_TEXT = "INITIALIZING SOUND ENGINE...";

export function LoadingScreen() {
  return (
    <div className="loading-screen" data-testid="loading-screen" role="status">
      <span className="loading-text glow-cyan animate-pulse">{LOADING_TEXT}</span>
    </div>
  );
}
