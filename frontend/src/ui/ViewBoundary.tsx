import { Component, type ErrorInfo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";

function ViewFailed({ name, onRetry }: { name: string; onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="view-failed" role="alert" data-testid="view-failed" data-view={name}>
      <p>{t("views.failed")}</p>
      <button type="button" className="button small" onClick={onRetry}>
        {t("views.retry")}
      </button>
    </div>
  );
}

interface ViewBoundaryProps {
  /** Names the view in the page, so a test or a bug report can tell which one failed. */
  name: string;
  /** A new value (another session, say) draws the view again after a fault. */
  resetKey?: string;
  children: ReactNode;
}

/**
 * Keeps a fault while drawing one view inside that view: it shows a short message in its place,
 * and the frame, the navigation and the other views stay usable.
 */
export class ViewBoundary extends Component<ViewBoundaryProps, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError(): { failed: boolean } {
    return { failed: true };
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error(`view ${this.props.name} failed:`, error, info.componentStack);
  }

  componentDidUpdate(previous: ViewBoundaryProps): void {
    if (this.state.failed && previous.resetKey !== this.props.resetKey) this.setState({ failed: false });
  }

  render(): ReactNode {
    if (this.state.failed) return <ViewFailed name={this.props.name} onRetry={() => this.setState({ failed: false })} />;
    return this.props.children;
  }
}
