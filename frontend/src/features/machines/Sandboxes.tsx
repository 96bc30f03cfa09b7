import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { text } from "../../api/json";
import { createSandbox, deleteSandbox, getSandboxes } from "../../api/sandboxes";
import { useEditableList } from "../../lib/useEditableList";
import { ErrorNote } from "../../ui/Form";

/** The sandboxes of this computer, how many of its allowance are used, create and delete. */
export function Sandboxes() {
  const { t } = useTranslation();
  const { data: list, busy, error, change } = useEditableList(getSandboxes, "", t("forms.failed"));
  const [name, setName] = useState("");

  const create = (event: FormEvent) => {
    event.preventDefault();
    void change(() => createSandbox(name.trim() || undefined)).then((done) => done && setName(""));
  };
  return (
    <div className="settings-group" data-testid="sandboxes">
      <h3 className="group-title">{t("sandboxes.title")}</h3>
      {list && <p className="muted">{t("sandboxes.used", { used: list.used, cap: list.cap })}</p>}
      {list && list.sandboxes.length > 0 && (
        <ul className="machine-list">
          {list.sandboxes.map((sandbox) => {
            const id = text(sandbox.name) ?? "";
            return (
              <li key={id} className="setting-row" data-sandbox={id}>
                <div className="setting-text">
                  <h3 dir="auto">{id}</h3>
                </div>
                <button type="button" className="button" disabled={busy} onClick={() => void change(() => deleteSandbox(id))}>
                  {t("sandboxes.delete", { name: id })}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      <form className="setting-row" onSubmit={create}>
        <label className="connector-field inline">
          <span>{t("sandboxes.name")}</span>
          <input className="text-input" value={name} onChange={(event) => setName(event.target.value)} dir="auto" />
        </label>
        <button type="submit" className="button primary" disabled={busy}>
          {t("sandboxes.create")}
        </button>
      </form>
      <ErrorNote error={error} />
    </div>
  );
}
