// The reminder settings: on or off, which observances, from what time of the evening. The block
// reads the stored record once and then holds it; the check reads it afresh every minute.
import { useRef, useState } from 'preact/hooks';
import type { ObservanceFilter } from '../../core/core';
import { useLocale } from '../locale';
import {
  DEFAULT_REMINDERS,
  ensureNotificationPermission,
  isReminderTime,
  readReminderSettings,
  REMINDER_FILTERS,
  writeReminderSettings,
  type ReminderSettings,
} from '../reminders';

export function ReminderBlock() {
  const { t } = useLocale();
  const [settings, setSettings] = useState(readReminderSettings);
  const [denied, setDenied] = useState(false);
  // The record as last shown: a change made while the permission question is open builds on it.
  const current = useRef(settings);

  const show = (next: ReminderSettings) => {
    current.current = next;
    setSettings(next);
    writeReminderSettings(next);
  };

  const change = async (fields: Partial<ReminderSettings>) => {
    const turningOn = fields.enabled === true && !current.current.enabled;
    if (!turningOn) {
      show({ ...current.current, ...fields });
      return;
    }
    const permitted = await ensureNotificationPermission();
    setDenied(!permitted);
    show({ ...current.current, ...fields, enabled: permitted });
  };

  return (
    <div class="settings-block reminders">
      <label class="row-toggle">
        <input
          type="checkbox"
          checked={settings.enabled}
          onChange={(event) => void change({ enabled: (event.currentTarget as HTMLInputElement).checked })}
        />
        {t.t('notify.enable')}
      </label>
      {settings.enabled && (
        <div class="row-options">
          <select
            value={settings.filter}
            onChange={(event) => void change({ filter: (event.currentTarget as HTMLSelectElement).value as ObservanceFilter })}
          >
            {REMINDER_FILTERS.map((filter) => (
              <option key={filter} value={filter} selected={filter === settings.filter}>
                {t.t(`subscribe.feed.${filter}.label`)}
              </option>
            ))}
          </select>
          <input
            type="time"
            value={settings.time}
            onChange={(event) => {
              const field = event.currentTarget as HTMLInputElement;
              // Emptied, the field means the usual evening hour, and shows it again.
              const time = isReminderTime(field.value) ? field.value : DEFAULT_REMINDERS.time;
              field.value = time;
              void change({ time });
            }}
          />
        </div>
      )}
      <p class="note">{t.t('notify.note')}</p>
      {denied && <p class="warn">{t.t('notify.denied')}</p>}
    </div>
  );
}
