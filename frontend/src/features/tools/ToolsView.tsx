import { useTranslation } from "react-i18next";
import { TOOLS_PAGES, type ToolsPage } from "../../routes/hash";
import { Icon } from "../../ui/Icon";
import { HelperServicePage } from "../helperService/HelperServicePage";
import { ConnectionPage } from "../localConnections/ConnectionPage";
import { StudioPage } from "../studio/StudioPage";
import { TranslationView } from "../translation/TranslationView";

function PageBody({ page }: { page: Exclude<ToolsPage, "menu"> }) {
  switch (page) {
    case "studio":
      return <StudioPage />;
    case "translation":
      return <TranslationView />;
    case "hermes":
      return <HelperServicePage />;
    default:
      return <ConnectionPage mode={page} />;
  }
}

export function ToolsView({ page, onPage }: { page: ToolsPage; onPage: (page: ToolsPage) => void }) {
  const { t } = useTranslation();
  if (page === "menu") {
    return (
      <section className="tools" data-testid="tools" data-page="menu">
        <h1 className="view-heading">{t("tools.title")}</h1>
        <ul className="tools-grid">
          {TOOLS_PAGES.filter((p) => p !== "menu").map((name) => (
            <li key={name}>
              <button type="button" className="tool-card" onClick={() => onPage(name)}>
                <Icon name="tools" size={18} />
                <span>{t(`tools.${name}`)}</span>
              </button>
            </li>
          ))}
        </ul>
      </section>
    );
  }
  return (
    <section className="tools" data-testid="tools" data-page={page}>
      <button type="button" className="settings-back" onClick={() => onPage("menu")}>
        <Icon name="chevronLeft" size={16} />
        <span>{t("tools.menu")}</span>
      </button>
      <h1 className="view-heading">{t(`tools.${page}`)}</h1>
      <PageBody page={page} />
    </section>
  );
}
