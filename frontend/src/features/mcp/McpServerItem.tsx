import { useState } from "react";
import { useTranslation } from "react-i18next";
import { deleteMcpServer, getMcpTools, getMcpTrust, removeMcpTrust, runMcpAction, updateMcpServer, type McpServer } from "../../api/mcp";
import { useLoader, useSave } from "../../lib/useLoader";
import { ConfirmButton, ErrorNote, TextArea } from "../../ui/Form";
import { checkServerInput } from "./mcpRules";
import { useConfigProblem } from "./useConfigProblem";

function ToolsList({ server }: { server: string }) {
  const { t } = useTranslation();
  const tools = useLoader(() => getMcpTools(server), server);
  if (tools.error) return <ErrorNote error={tools.error} />;
  if (!tools.data) return <p className="muted">{t("forms.loading")}</p>;
  if (tools.data.length === 0) return <p className="muted">{t("mcp.noTools")}</p>;
  return (
    <ul className="mcp-tools" aria-label={t("mcp.toolsOf", { name: server })}>
      {tools.data.map((tool) => (
        <li key={tool.name}>
          <code>{tool.name}</code>
          {tool.description && <span className="muted"> — {tool.description}</span>}
        </li>
      ))}
    </ul>
  );
}

function TrustList({ server }: { server: string }) {
  const { t } = useTranslation();
  const trust = useLoader(() => getMcpTrust(server), server);
  const { save, busy, error } = useSave(trust.reload);
  return (
    <div className="mcp-trust" data-testid="mcp-trust">
      <ErrorNote error={trust.error ?? error} />
      {trust.data && trust.data.length === 0 && <p className="muted">{t("mcp.noTrust")}</p>}
      {trust.data && trust.data.length > 0 && (
        <ul className="plain-list">
          {trust.data.map((entry) => (
            <li key={entry.id} className="mcp-trust-entry">
              <code>{entry.label}</code>
              <button
                type="button"
                className="button small"
                disabled={busy}
                aria-label={t("mcp.removeTrust", { name: entry.label })}
                onClick={() => void save(() => removeMcpTrust(server, entry.id))}
              >
                {t("forms.remove")}
              </button>
            </li>
          ))}
        </ul>
      )}
      <button type="button" className="button small" disabled={busy} onClick={() => void save(() => runMcpAction(server, "trust/convert"))}>
        {t("mcp.convertTrust")}
      </button>
    </div>
  );
}

type Panel = "tools" | "trust" | "edit" | null;

export function McpServerItem({ server, onChanged }: { server: McpServer; onChanged: () => void }) {
  const { t } = useTranslation();
  const [panel, setPanel] = useState<Panel>(null);
  const [config, setConfig] = useState(() => JSON.stringify(server.config, null, 2));
  const { save, busy, error, setError } = useSave(onChanged);
  const problemText = useConfigProblem();
  const toggle = (next: Panel) => setPanel(panel === next ? null : next);

  const saveConfig = () => {
    const check = checkServerInput(server.name, config);
    if (!check.ok) return setError(problemText(check));
    void save(() => updateMcpServer(server.name, { config: check.config })).then((done) => done && setPanel(null));
  };

  return (
    <li className="mcp-server" data-mcp-server={server.name}>
      <div className="mcp-server-head">
        <div className="setting-text">
          <h3 dir="ltr">{server.name}</h3>
          <p>{server.status ? t(`mcp.status.${server.status}`, { defaultValue: server.status }) : t("mcp.status.unknown")}</p>
          {server.error && <p className="form-error">{server.error}</p>}
        </div>
        <div className="form-actions">
          <button type="button" className="button small" disabled={busy} onClick={() => void save(() => runMcpAction(server.name, "connect"))}>
            {t("mcp.connect")}
          </button>
          {server.auth && server.signed_in && (
            <button type="button" className="button small" disabled={busy} onClick={() => void save(() => runMcpAction(server.name, "signout"))}>
              {t("mcp.signOut")}
            </button>
          )}
          <button type="button" className="button small" aria-expanded={panel === "tools"} onClick={() => toggle("tools")}>
            {t("mcp.tools")}
          </button>
          <button type="button" className="button small" aria-expanded={panel === "trust"} onClick={() => toggle("trust")}>
            {t("mcp.trust")}
          </button>
          <button type="button" className="button small" aria-expanded={panel === "edit"} onClick={() => toggle("edit")}>
            {t("forms.edit")}
          </button>
          <ConfirmButton
            question={t("mcp.confirmDelete", { name: server.name })}
            disabled={busy}
            onConfirm={() => void save(() => deleteMcpServer(server.name))}
          />
        </div>
      </div>
      <ErrorNote error={error} />
      {panel === "tools" && <ToolsList server={server.name} />}
      {panel === "trust" && <TrustList server={server.name} />}
      {panel === "edit" && (
        <div className="form-stack">
          <TextArea label={t("mcp.config")} value={config} onChange={setConfig} rows={6} dir="ltr" />
          <div className="form-actions">
            <button type="button" className="button small primary" disabled={busy} onClick={saveConfig}>
              {t("forms.save")}
            </button>
          </div>
        </div>
      )}
    </li>
  );
}
