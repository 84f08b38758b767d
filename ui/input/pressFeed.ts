/**
 * Hands every accepted key press to its listeners the moment it is accepted,
 * so a view that lists presses sees each one however many arrive between two
 * drawings. A listener added later can start from the latest press.
 */
export interface PressFeed<T> {
  publish(press: T): void;
  subscribe(listener: (press: T) => void): () => void;
  latest(): T | null;
}

export function createPressFeed<T>(): PressFeed<T> {
  const listeners = new Set<(press: T) => void>();
  let latest: T | null = null;
  return {
    publish(press) {
      latest = press;
      listeners.forEach((listener) => listener(press));
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    latest: () => latest,
  };
}
