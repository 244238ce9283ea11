import './theme/base.css';
import { startViewerWindowPage } from './pages/viewerWindowPage';

startViewerWindowPage();
