/** A named message channel of the desktop shell: a posted message's promise holds the host's answer. */
export interface HostChannel {
  post(message: string): Promise<unknown>;
}

type MessageHandlers = Record<string, { postMessage?: unknown }>;

/** The shell's channel `name` when the page runs inside the desktop shell, otherwise null. */
export function findHostChannel(name: string, scope: unknown = globalThis): HostChannel | null {
  const handlers = (scope as { webkit?: { messageHandlers?: MessageHandlers } }).webkit?.messageHandlers;
  const handler = handlers?.[name];
  if (!handler || typeof handler.postMessage !== "function") return null;
  const post = handler.postMessage as (message: string) => Promise<unknown> | undefined;
  return {
    post: (message) => Promise.resolve(post.call(handler, message)),
  };
}
