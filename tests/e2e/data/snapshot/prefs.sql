CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT, value);
INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('Level', 'int', 1);
INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('LevelOnCurrent', 'int', 0);
INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('LastShownMapLevel', 'int', 1);
INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('LevelPlayedCounter', 'int', 1);
INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('LevelStarted', 'int', 2);
