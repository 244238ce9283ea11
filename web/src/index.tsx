import './theme/base.css';
import { startMainPage } from './pages/mainPage';

void startMainPage();
