import { apiToken } from "../shell/globals";
import { currentOrganisation, currentWsBase, eventsSocketUrl, socketProtocols } from "./address";
import { EVENTS_REOPEN_MS } from "./backoff";
import { parseServerFrame, type ServerEvent } from "./frames";
import { browserEnvironment, type SocketEnvironment } from "./SessionSocket";

/** The application-wide events socket: reopened 5 s after every close until stopped. */
export function openEventsSocket(onMessage: (event: ServerEvent) => void, env: SocketEnvironment = browserEnvironment): () => void {
  let stopped = false;
  let timer: number | null = null;
  let socket: ReturnType<SocketEnvironment["createSocket"]> | null = null;

  const open = () => {
    timer = null;
    if (stopped) return;
    socket = env.createSocket(eventsSocketUrl(currentWsBase(), currentOrganisation()), socketProtocols(apiToken()));
    socket.onmessage = (event) => {
      const parsed = parseServerFrame(event.data);
      if (parsed) onMessage(parsed);
    };
    socket.onerror = () => undefined;
    socket.onclose = () => {
      socket = null;
      if (!stopped) timer = env.setTimer(open, EVENTS_REOPEN_MS);
    };
  };
  open();

  return () => {
    stopped = true;
    if (timer !== null) env.clearTimer(timer);
    if (socket) {
      socket.onclose = socket.onmessage = socket.onerror = null;
      socket.close();
    }
  };
}
