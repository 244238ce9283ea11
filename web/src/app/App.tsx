import { MainWindow } from '../main/MainWindow';

// The main window's page renders the two-panel window.
export function App() {
  return <MainWindow />;
}
