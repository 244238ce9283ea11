// The main page's entry: it asks the back end what the window's start needs
// and only then loads the window's code, so both happen at once.
import './theme/base.css';
import { askEarly } from './main/startup/askEarly';
import { showStartupError } from './pages/startupError';
import { stamp } from './shell/timings';

stamp('page:script');
const early = askEarly();
import('./pages/mainPage').then(({ startMainPage }) => startMainPage(early), (e: unknown) => showStartupError(e));
