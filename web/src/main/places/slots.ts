// Places whose subsystems are not built yet. They own no path today; when
// remote paths of their own become panel paths, their module replaces the
// slot here (owns, list over `api/remote.ts` sources, parent) and nothing
// else in the window changes. Remote folders today are network paths.
import { t } from '../../i18n/lang';
import type { PlaceKind, PlaceModule } from './place';

function slot(kind: PlaceKind): PlaceModule {
  const place: PlaceModule = {
    kind,
    owns: () => false,
    create: () => ({
      kind,
      owns: place.owns,
      list: async () => {
        throw t('아직 사용할 수 없습니다: {label}', 'Not available yet: {label}', { label: kind });
      },
      parent: () => null,
    }),
  };
  return place;
}

export const remote = slot('remote');
