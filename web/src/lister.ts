// The lister host page; the back end of this platform never opens it.
import './pages/lister.css';
import { startListerPage } from './pages/lister';

startListerPage();
