// The search over the coming festivals and practice days, by their titles in the window's language.
import { useMemo, useState } from 'preact/hooks';
import type { IsoDate } from '../../core/core';
import { useCore } from '../core-context';
import { useLocale } from '../locale';

// At most this many days with observances, within this many days from today.
const INDEX_DAYS = 80;
const INDEX_HORIZON_DAYS = 400;
const MIN_QUERY = 2;
const MAX_MATCHES = 6;

interface Entry {
  iso: IsoDate;
  title: string;
  // The title as the query is compared with it.
  folded: string;
}

export function SearchBox({ today, open }: { today: IsoDate; open(iso: IsoDate): void }) {
  const core = useCore();
  const { t } = useLocale();
  const [text, setText] = useState('');

  const fold = (value: string) => value.toLocaleLowerCase(t.locale);
  // Built when the box is made, again in another language, and on a new day (yesterday's entries
  // would count down to a day already past); one entry per observance, in date order.
  const index = useMemo<Entry[]>(
    () =>
      core.upcomingDays(INDEX_DAYS, INDEX_HORIZON_DAYS).flatMap((day) =>
        day.observances.map((observance) => {
          const title = core.observanceTitle(t, observance);
          return { iso: day.iso, title, folded: fold(title) };
        }),
      ),
    [core, t, today],
  );

  const query = fold(text.trim());
  const matches = useMemo(
    () => (query.length < MIN_QUERY ? [] : index.filter((entry) => entry.folded.includes(query)).slice(0, MAX_MATCHES)),
    [index, query],
  );

  const choose = (iso: IsoDate) => {
    setText('');
    open(iso);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    // The field keeps its keys: none of them reaches the window's own.
    event.stopPropagation();
    if (event.key === 'Enter' && matches.length > 0) {
      event.preventDefault();
      choose(matches[0].iso);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      setText('');
    }
  };

  return (
    <div class="search">
      <input
        type="search"
        value={text}
        placeholder={t.t('search.placeholder')}
        aria-label={t.t('search.placeholder')}
        spellcheck={false}
        autocomplete="off"
        onInput={(event) => setText(event.currentTarget.value)}
        onKeyDown={onKeyDown}
      />
      {query.length >= MIN_QUERY && (
        <div class="results card">
          {matches.length === 0 ? (
            <p class="empty">{t.t('search.empty')}</p>
          ) : (
            matches.map((entry, position) => (
              <button type="button" key={`${entry.iso}-${position}`} data-iso={entry.iso} onClick={() => choose(entry.iso)}>
                <span class="title">{entry.title}</span>
                <span class="when">
                  {core.formatDate(t, entry.iso)} · {core.countdownText(t, core.daysBetween(today, entry.iso))}
                </span>
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}
