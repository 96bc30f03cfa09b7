// Opt-in usage reports: a small queue in page memory, flushed in batches to the cloud service.
import { WINDOW_EVENTS } from "../../shell/events";
import { STORAGE_KEYS } from "../../shell/storage";
import { makeEvent, reportPlatform, UUID, type UsageEvent, type UsageProperties } from "./usageEvents";

export const MAX_QUEUE = 100;
export const BATCH = 20;
export const FLUSH_MS = 60_000;
export const TICK_MS = 15_000;
export const RECENT_INPUT_MS = 60_000;
export const ACTIVE_THRESHOLD_S = 45;
export const REQUEST_LIMIT_MS = 6_000;

export interface ReporterDeps {
  url: string;
  desktop: boolean;
  platform: string;
  locale: () => string;
  storage: { read: (key: string) => string | null; write: (key: string, value: string) => void; remove: (key: string) => void };
  doNotTrack: () => string | null;
  fetch: typeof fetch;
  uuid: () => string;
  now: () => number;
  announce: () => void;
}

export class UsageReporter {
  private queue: UsageEvent[] = [];
  private flushing: Promise<void> | null = null;
  private deleting: Promise<void> | null = null;
  private deleteAgain = false;
  private readonly sessionId: string;
  // Changes with every consent change, so a flush that started before one keeps its events.
  private consentGeneration = 0;
  private activeSeconds = 0;
  private lastTick: number;
  private lastInput = Number.NEGATIVE_INFINITY;

  constructor(private readonly deps: ReporterDeps) {
    this.sessionId = deps.uuid();
    this.lastTick = deps.now();
  }

  enabled(): boolean {
    return this.deps.desktop && this.deps.storage.read(STORAGE_KEYS.usagePreference) === "yes" && this.deps.doNotTrack() !== "1";
  }

  queued(): readonly UsageEvent[] {
    return this.queue;
  }

  record(name: string, properties: UsageProperties = {}): void {
    if (!this.enabled()) return;
    const event = makeEvent(name, properties, this.deps.uuid(), new Date(this.deps.now()));
    if (!event) return;
    this.queue.push(event);
    if (this.queue.length > MAX_QUEUE) this.queue.splice(0, this.queue.length - MAX_QUEUE);
  }

  private installId(): string {
    const kept = this.deps.storage.read(STORAGE_KEYS.usageInstall);
    if (kept && UUID.test(kept)) return kept;
    const made = this.deps.uuid();
    this.deps.storage.write(STORAGE_KEYS.usageInstall, made);
    return made;
  }

  private send(method: "POST" | "DELETE", payload: unknown): Promise<Response> {
    return this.deps.fetch(this.deps.url, {
      method,
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(payload),
      credentials: "omit",
      referrerPolicy: "no-referrer",
      redirect: "error",
      cache: "no-store",
      signal: AbortSignal.timeout(REQUEST_LIMIT_MS),
    });
  }

  /** Sends the oldest events; only one flush runs at a time. */
  flush(): Promise<void> {
    if (this.flushing || !this.enabled() || this.queue.length === 0) return Promise.resolve();
    this.flushing = this.sendOldest().finally(() => {
      this.flushing = null;
    });
    return this.flushing;
  }

  private async sendOldest(): Promise<void> {
    const generation = this.consentGeneration;
    const batch = this.queue.slice(0, BATCH);
    try {
      const response = await this.send("POST", {
        install_id: this.installId(),
        session_id: this.sessionId,
        product: "tessaro",
        platform: reportPlatform(this.deps.platform),
        version: "1.0.0",
        locale: this.deps.locale(),
        consent: "usage-v1",
        events: batch,
      });
      if (response.ok && generation === this.consentGeneration) {
        const sent = new Set(batch.map((e) => e.id));
        this.queue = this.queue.filter((e) => !sent.has(e.id));
      }
    } catch {
      // Kept for the next flush.
    }
  }

  /**
   * Sends the deletion of an install id kept after an opt-out; forgets it after a 2xx answer.
   * One deletion at a time, and only after a report already on its way has been answered, so
   * the report cannot arrive after the deletion and bring the data back.
   */
  deleteKeptInstall(): Promise<void> {
    if (this.deleting) {
      // Another opt-out may have kept a newer id meanwhile.
      this.deleteAgain = true;
      return this.deleting;
    }
    this.deleting = this.sendDeletion().finally(() => {
      this.deleting = null;
      if (!this.deleteAgain) return;
      this.deleteAgain = false;
      void this.deleteKeptInstall();
    });
    return this.deleting;
  }

  private async sendDeletion(): Promise<void> {
    await this.flushing;
    const kept = this.deps.storage.read(STORAGE_KEYS.usageDelete);
    if (kept === null) return;
    if (!UUID.test(kept)) {
      this.deps.storage.remove(STORAGE_KEYS.usageDelete);
      return;
    }
    try {
      const response = await this.send("DELETE", { install_id: kept });
      if (response.ok && this.deps.storage.read(STORAGE_KEYS.usageDelete) === kept) this.deps.storage.remove(STORAGE_KEYS.usageDelete);
    } catch {
      // Tried again at the next start.
    }
  }

  setConsent(on: boolean): void {
    this.consentGeneration += 1;
    this.deps.storage.write(STORAGE_KEYS.usagePreference, on ? "yes" : "no");
    if (on) {
      this.record("app_open");
    } else {
      this.queue = [];
      this.activeSeconds = 0;
      const install = this.deps.storage.read(STORAGE_KEYS.usageInstall);
      if (install) this.deps.storage.write(STORAGE_KEYS.usageDelete, install);
      this.deps.storage.remove(STORAGE_KEYS.usageInstall);
      void this.deleteKeptInstall();
    }
    this.deps.announce();
  }

  noteInput(): void {
    this.lastInput = this.deps.now();
  }

  /** One activity tick; `attentive` is a visible and focused page. */
  tick(attentive: boolean): void {
    const now = this.deps.now();
    const elapsed = Math.min(15, Math.max(0, Math.round((now - this.lastTick) / 1000)));
    this.lastTick = now;
    if (attentive && now - this.lastInput <= RECENT_INPUT_MS) this.activeSeconds += elapsed;
    if (this.activeSeconds >= ACTIVE_THRESHOLD_S) this.reportActivity();
  }

  reportActivity(): void {
    const seconds = Math.min(60, this.activeSeconds);
    this.activeSeconds = 0;
    if (seconds >= 1) this.record("app_active", { active_seconds: seconds });
  }

  /** The page lost focus, was hidden or is being left. */
  pageAway(): void {
    this.reportActivity();
    void this.flush();
  }
}

export const USAGE_PREFERENCE_EVENT = WINDOW_EVENTS.usagePreference;
