// The agent server's connections (local model runtimes it installs and starts) and the helper service.
import { get, post } from "./productServices";

const CONNECTION_FAILED = "Connection unavailable. Try again.";
const TIMEOUT_MS = 20_000;

export const getConnections = () => get("/connections", CONNECTION_FAILED, TIMEOUT_MS);
export const installConnection = () => post("/connections/install", {}, CONNECTION_FAILED, TIMEOUT_MS);
export const startConnection = (mode: string, address: string, directory: string) =>
  post("/connections/start", { mode, address, directory }, CONNECTION_FAILED, TIMEOUT_MS);
export const stopConnection = () => post("/connections/stop", {}, CONNECTION_FAILED, TIMEOUT_MS);

export const getHelperService = () => get("/hermes", CONNECTION_FAILED, TIMEOUT_MS);
export const discoverHelperService = () => post("/hermes/discover", {}, CONNECTION_FAILED, TIMEOUT_MS);
export const attachHelperService = (url: string) => post("/hermes/attach", { url }, CONNECTION_FAILED, TIMEOUT_MS);
export const startHelperService = (address: string) => post("/hermes/start", { address }, CONNECTION_FAILED, TIMEOUT_MS);
export const stopHelperService = () => post("/hermes/stop", {}, CONNECTION_FAILED, TIMEOUT_MS);
export const helperServiceCredentials = () => post("/hermes/credentials", {}, CONNECTION_FAILED, TIMEOUT_MS);
