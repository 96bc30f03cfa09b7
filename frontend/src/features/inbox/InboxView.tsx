import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Machine } from "../../api/machines";
import { Segmented } from "../../ui/Segmented";
import { InboxItemCard } from "./InboxItemCard";
import { InboxRouting } from "./InboxRouting";
import { useInbox, type InboxScope } from "./useInbox";
import "../../styles/conversation.css";
import "./inbox.css";

// The request functions fail with the agent server's fixed English texts; they are shown translated.
const FAILURE_KEYS: Record<string, string> = {
  "Could not load reminders": "inbox.loadFailed",
  "Request failed": "inbox.requestFailed",
};

export interface InboxViewProps {
  sessionId?: string;
  machines: readonly Machine[];
}

export function InboxView({ sessionId, machines }: InboxViewProps) {
  const { t } = useTranslation();
  const [everywhere, setEverywhere] = useState(true);
  const scope: InboxScope = sessionId && !everywhere ? { kind: "session", sessionId } : { kind: "all", machines };
  const inbox = useInbox(scope);
  const failureText = (message: string | undefined) => (message ? t(FAILURE_KEYS[message] ?? "inbox.requestFailed") : undefined);

  return (
    <section className="inbox-view" data-testid="inbox" aria-labelledby="inbox-heading">
      <header className="inbox-header">
        <h1 id="inbox-heading">{t("inbox.title")}</h1>
        {sessionId && (
          <Segmented
            label={t("inbox.scope")}
            value={everywhere ? "all" : "session"}
            onChange={(value) => setEverywhere(value === "all")}
            options={[
              { value: "session", label: t("inbox.thisSession") },
              { value: "all", label: t("inbox.allMachines") },
            ]}
            testId="inbox-scope"
          />
        )}
      </header>
      {inbox.error && (
        <p className="inbox-error" role="alert" data-testid="inbox-error">
          {failureText(inbox.error)}
        </p>
      )}
      {inbox.loaded && !inbox.error && inbox.items.length === 0 && <p className="inbox-empty">{t("inbox.empty")}</p>}
      {inbox.items.length > 0 && (
        <ul className="inbox-list" aria-label={t("inbox.title")}>
          {inbox.items.map((item) => (
            <InboxItemCard
              key={`${item.machine ?? ""}/${item.id}`}
              item={item}
              localName={t("inbox.thisComputer")}
              failure={failureText(inbox.failure(item))}
              onAnswer={(answer) => void inbox.resolve(item, answer)}
            />
          ))}
        </ul>
      )}
      <InboxRouting sessionId={sessionId} />
    </section>
  );
}
