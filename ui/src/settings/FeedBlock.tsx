// Subscribing a calendar application to the publisher's feed. The publisher is a build setting;
// a build without one offers the feed as a file instead (SaveFeedFile), from the same choice.
import { useEffect, useState } from 'preact/hooks';
import { feedBase, send } from '../bridge';
import { copyText } from '../clipboard';
import { feedAddress, FEEDS, systemCalendarAddress, webCalendarAddress, type Feed } from '../feed';
import { useLocale } from '../locale';
import { SaveFeedFile } from './SaveFeedFile';

const COPIED_MARK_MS = 2_000;

export function FeedBlock() {
  const { t } = useLocale();
  const [feed, setFeed] = useState<Feed>('all');
  const [copiedAt, setCopiedAt] = useState(0);
  const base = feedBase();

  useEffect(() => {
    if (copiedAt === 0) return undefined;
    const timer = setTimeout(() => setCopiedAt(0), COPIED_MARK_MS);
    return () => clearTimeout(timer);
  }, [copiedAt]);

  // Built at each press from the feed chosen then.
  const address = () => feedAddress(base ?? '', feed);

  return (
    <div class="settings-block feed">
      <div class="row-heading">{t.t('subscribe.heading')}</div>
      <div class="row-options">
        <select value={feed} onChange={(event) => setFeed((event.currentTarget as HTMLSelectElement).value as Feed)}>
          {FEEDS.map((choice) => (
            <option key={choice} value={choice} selected={choice === feed}>
              {t.t(`subscribe.feed.${choice}.label`)}
            </option>
          ))}
        </select>
        {base === null ? (
          <SaveFeedFile feed={feed} />
        ) : (
          <>
            <button type="button" class="pill" onClick={() => send('open_url', { url: systemCalendarAddress(address()) })}>
              {t.t('subscribe.apple')}
            </button>
            <button type="button" class="pill" onClick={() => send('open_url', { url: webCalendarAddress(address()) })}>
              {t.t('subscribe.google')}
            </button>
            <button
              type="button"
              class="pill"
              onClick={async () => {
                if (await copyText(address())) setCopiedAt(Date.now());
              }}
            >
              {copiedAt !== 0 ? t.t('subscribe.copied') : t.t('subscribe.copy')}
            </button>
          </>
        )}
      </div>
    </div>
  );
}
