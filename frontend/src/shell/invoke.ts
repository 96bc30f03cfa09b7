import { pageApi, type InvokeArgs } from "./pageApi";

export const DESKTOP_ONLY_MESSAGE = "This feature is available in the desktop app.";

function invoker(): ((cmd: string, args?: InvokeArgs) => Promise<unknown>) | undefined {
  const invoke = pageApi()?.core?.invoke;
  return typeof invoke === "function" ? invoke : undefined;
}

/** Null outside the desktop shell or when the command rejects; never rejects. */
export async function invokeOptional<T = unknown>(cmd: string, args?: InvokeArgs): Promise<T | null> {
  const invoke = invoker();
  if (!invoke) return null;
  try {
    return (await invoke(cmd, args)) as T;
  } catch {
    return null;
  }
}

/** Rejects outside the desktop shell; otherwise the command's answer or rejection unchanged. */
export async function invokeRequired<T = unknown>(cmd: string, args?: InvokeArgs): Promise<T> {
  const invoke = invoker();
  if (!invoke) throw new Error(DESKTOP_ONLY_MESSAGE);
  return (await invoke(cmd, args)) as T;
}
