// Addresses on the maker's web site, in the page's language.
import { pageLang } from '../i18n/lang';

export const MAKER_SITE = 'https://hollowbrink.com';
export const makerSite = () => `${MAKER_SITE}/${pageLang()}`;
export const guidePage = () => `${makerSite()}/docs/brindlemoss`;
