// The search over the coming festivals and practice days, by their titles in the window's language.
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { IsoDate } from '../../core/core';
import { pure } from '../components/pure';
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

interface Index {
  // The language and the day it was made for.
  made: string;
  entries: Entry[];
}

export const SearchBox = pure(function SearchBox({ today, open }: { today: IsoDate; open(iso: IsoDate): void }) {
  const core = useCore();
  const { t } = useLocale();
  const [text, setText] = useState('');

  const fold = (value: string) => value.toLocaleLowerCase(t.locale);
  // One entry per observance, in date order, for the window's language and today: made again in
  // another language and on a new day (yesterday's entries would count down to a day past).
  const made = `${t.locale} ${today}`;
  const build = (): Index => ({
    made,
    entries: core.upcomingDays(INDEX_DAYS, INDEX_HORIZON_DAYS).flatMap((day) =>
      day.observances.map((observance) => {
        const title = core.observanceTitle(t, observance);
        return { iso: day.iso, title, folded: fold(title) };
      }),
    ),
  });
  // Made once the window's first picture is on screen, so that neither its drawing nor its showing
  // waits for 400 days of records: a task queued from the next frame runs after the frame before it
  // has gone out, where a task queued at once would take the processor from it. A query typed
  // before that makes it at once.
  const [index, setIndex] = useState<Index | null>(null);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setIndex(build()), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [core, made]);

  const query = fold(text.trim());
  const matches = useMemo(() => {
    if (query.length < MIN_QUERY) return [];
    const entries = (index?.made === made ? index : build()).entries;
    return entries.filter((entry) => entry.folded.includes(query)).slice(0, MAX_MATCHES);
  }, [index, made, query]);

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
});
