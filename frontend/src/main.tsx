import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { initLanguage } from "./i18n";
import { prepareDocument } from "./shell/startPage";
import "./styles/fonts.css";
import "./styles/app.css";

prepareDocument();
initLanguage();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
