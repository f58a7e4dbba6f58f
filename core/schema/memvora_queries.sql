-- The saved queries of Memvora.mdb. An occasion recurs every year on its month and day;
-- one dated 29 February recurs on 28 February in years without that day.
-- Occurrences are worked out in MvOccurrences, a view every occasion query reads. The queries
-- that find occasions by month and day (QrySpecOccReminder, QrySpecOccCurrMonth,
-- QrySpecOccNextMonth) are added with their index from the engine (OccasionQueries), which
-- also writes them into files made before the index existed. QryToDoListReminder is added from
-- the engine too (ToDoQueries), which also writes its text into files made by earlier builds.

CREATE VIEW MvOccurrences AS
SELECT o.SpecOccID, o.NameID, o.DateToRemember, o.Occasion, o.Notes,
       n.FirstName, n.LastName, n.HomePhone, n.EmailAddress,
       trim(coalesce(n.FirstName, '') || ' ' || coalesce(n.LastName, '')) AS PersonName,
       t.Today,
       CASE WHEN substr(o.DateToRemember, 6, 5) = '02-29'
                 AND NOT ((t.Y % 4 = 0 AND t.Y % 100 <> 0) OR t.Y % 400 = 0)
            THEN printf('%04d-02-28', t.Y)
            ELSE printf('%04d', t.Y) || substr(o.DateToRemember, 5, 6) END AS ThisYear,
       CASE WHEN substr(o.DateToRemember, 6, 5) = '02-29'
                 AND NOT (((t.Y + 1) % 4 = 0 AND (t.Y + 1) % 100 <> 0) OR (t.Y + 1) % 400 = 0)
            THEN printf('%04d-02-28', t.Y + 1)
            ELSE printf('%04d', t.Y + 1) || substr(o.DateToRemember, 5, 6) END AS NextYear
FROM TblSpecOccDetails o
JOIN TblNameAddress n ON n.NameID = o.NameID
CROSS JOIN (SELECT mv_today() AS Today, CAST(strftime('%Y', mv_today()) AS INTEGER) AS Y) t
WHERE o.DateToRemember IS NOT NULL;

INSERT INTO MvSavedQueries (Name, SqlText) VALUES
('QrySpecOccReminderRpt',
 'SELECT PersonName AS [Name], DateToRemember AS [Date to remember], Occasion, HomePhone, EmailAddress, Notes,
         CAST(julianday(ThisYear) - julianday(Today) AS INTEGER) AS ReminderDays
  FROM MvOccurrences
  ORDER BY ThisYear, PersonName'),
('QryToDoListCurrMonth',
 'SELECT Description, FollowUpDate, AppointmentTime, Completed, ContactPhoneNo, ContactPerson, AdditionalNotes
  FROM TblToDoList
  WHERE substr(FollowUpDate, 1, 7) = strftime(''%Y-%m'', mv_today())
  ORDER BY FollowUpDate'),
('QryToDoListNextMonth',
 'SELECT Description, FollowUpDate, AppointmentTime, Completed, ContactPhoneNo, ContactPerson, AdditionalNotes
  FROM TblToDoList
  WHERE substr(FollowUpDate, 1, 7) = strftime(''%Y-%m'', date(mv_today(), ''start of month'', ''+1 month''))
  ORDER BY FollowUpDate'),
('QryToDoListReminderRpt',
 'SELECT Description, FollowUpDate, AppointmentTime, Completed, ContactPhoneNo, ContactPerson, AdditionalNotes,
         CAST(julianday(FollowUpDate) - julianday(mv_today()) AS INTEGER) AS ReminderDays
  FROM TblToDoList
  ORDER BY FollowUpDate');

INSERT INTO MvQueryParameters (QueryName, Name, Type) VALUES
('QrySpecOccReminder', 'ReminderDays', 'Short'),
('QryToDoListReminder', 'ReminderDays', 'Short');
