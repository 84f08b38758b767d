/**
 * A stand-in for an <audio> element: records what is asked of it and, like
 * the real element, refuses a volume outside 0..1.
 */
export class FakeMediaPlayer {
  static created: FakeMediaPlayer[] = [];
  /** When set, play() is refused as a web view does before any user gesture. */
  static refusePlay = false;

  static factory = (url: string) => {
    const player = new FakeMediaPlayer(url);
    FakeMediaPlayer.created.push(player);
    return player as unknown as HTMLAudioElement;
  };

  static reset() {
    FakeMediaPlayer.created = [];
    FakeMediaPlayer.refusePlay = false;
  }

  loop = false;
  preload = "";
  currentTime = 0;
  paused = true;
  playCalls = 0;
  private level = 1;
  private readonly errorListeners: Array<() => void> = [];

  constructor(readonly src: string) {}

  get volume() {
    return this.level;
  }
  set volume(value: number) {
    if (!(value >= 0 && value <= 1)) throw new RangeError(`volume ${value} outside [0, 1]`);
    this.level = value;
  }

  play(): Promise<void> {
    this.playCalls++;
    if (FakeMediaPlayer.refusePlay) return Promise.reject(new Error("NotAllowedError"));
    this.paused = false;
    return Promise.resolve();
  }

  pause() {
    this.paused = true;
  }

  addEventListener(type: string, listener: () => void) {
    if (type === "error") this.errorListeners.push(listener);
  }

  /** Simulates a recording that cannot be loaded. */
  failToLoad() {
    for (const listener of this.errorListeners) listener();
  }
}
