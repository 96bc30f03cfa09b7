import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { cloudSignIn } from "./features/cloud/cloudSignIn";
import { startUsageReports } from "./features/usage/usageReports";
import { initLanguage } from "./i18n";
import { apiToken } from "./shell/globals";
import { prepareDocument } from "./shell/startPage";
import "./styles/fonts.css";
import "./styles/app.css";

prepareDocument();

function draw(): void {
  const root = document.getElementById("root");
  if (!root) return;
  startUsageReports();
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

// The texts of the page's language first. A page served over https without a token is the
// cloud mode: sign in first.
void initLanguage().then(() => {
  if (window.location.protocol === "https:" && !apiToken()) void cloudSignIn().finally(draw);
  else draw();
});
