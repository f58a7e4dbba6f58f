-- Tables of Memvora.mdb. Declared types carry the field kinds the windows read:
-- VARCHAR(n) text of at most n characters, LONGTEXT memo, BOOLEAN yes/no (0/1),
-- DATE an ISO date (YYYY-MM-DD), SMALLINT integer, INTEGER long integer.

CREATE TABLE TblNameAddress (
    NameID                INTEGER PRIMARY KEY AUTOINCREMENT,
    Prefix                VARCHAR(50),
    FirstName             VARCHAR(35),
    MiddleInitial         VARCHAR(255),
    LastName              VARCHAR(255),
    NickName              VARCHAR(15),
    SpouseName            VARCHAR(35),
    ChildrenNames         VARCHAR(75),
    RelationShip          VARCHAR(50),
    EmailAddress          VARCHAR(50),
    Address1              VARCHAR(30),
    Address2              VARCHAR(30),
    City                  VARCHAR(35),
    State_Region          VARCHAR(35),
    PostalCode            VARCHAR(20),
    Country               VARCHAR(35),
    HomePhone             VARCHAR(25),
    FaxNumberHome         VARCHAR(25),
    MobilePhone           VARCHAR(25),
    WorkPhone             VARCHAR(25),
    FaxNumberWork         VARCHAR(25),
    CarPhone              VARCHAR(25),
    CompanyName           VARCHAR(35),
    Title                 VARCHAR(35),
    HobbiesDetails        VARCHAR(250),
    Notes                 LONGTEXT,
    IncludeInLabelsReport BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX IdxNameAddressFirstName ON TblNameAddress(FirstName);
CREATE INDEX IdxNameAddressLastName ON TblNameAddress(LastName);

CREATE TABLE TblSpecOccDetails (
    SpecOccID      INTEGER PRIMARY KEY AUTOINCREMENT,
    NameID         INTEGER NOT NULL REFERENCES TblNameAddress(NameID) ON DELETE CASCADE,
    DateToRemember DATE,
    Occasion       VARCHAR(50),
    Notes          VARCHAR(255)
);
CREATE INDEX IdxSpecOccNameID ON TblSpecOccDetails(NameID);

CREATE TABLE TblToDoList (
    ToDoID          INTEGER PRIMARY KEY AUTOINCREMENT,
    EntryDate       DATE,
    Description     VARCHAR(255),
    FollowUpDate    DATE,
    AppointmentTime VARCHAR(50),
    ContactPhoneNo  VARCHAR(50),
    ContactPerson   VARCHAR(100),
    AdditionalNotes LONGTEXT,
    Completed       BOOLEAN NOT NULL DEFAULT 0
);
CREATE INDEX IdxToDoFollowUp ON TblToDoList(FollowUpDate);

CREATE TABLE TblLkpOccPreRel (
    LkpID  INTEGER PRIMARY KEY AUTOINCREMENT,
    Id     VARCHAR(1) NOT NULL,
    [Desc] VARCHAR(50) NOT NULL
);
CREATE INDEX IdxLkpIdDesc ON TblLkpOccPreRel(Id, [Desc]);

CREATE TABLE TblPersonalInfo (
    IDNo                    INTEGER,
    VerNo                   VARCHAR(20),
    ReminderDays1           SMALLINT,
    ReminderDays2           SMALLINT,
    AddressBookSortLastName BOOLEAN,
    ToDoListFormView        BOOLEAN,
    ShowReminders           BOOLEAN,
    ShowToolTips            BOOLEAN,
    PlaySounds              BOOLEAN,
    UseComPort              SMALLINT,
    SendMailVia             VARCHAR(10),
    UseWin95Dialer          BOOLEAN,
    PreLoadForms            BOOLEAN,
    ShowTipWizard           BOOLEAN,
    FirstName               VARCHAR(35),
    LastName                VARCHAR(35),
    Address1                VARCHAR(30),
    Address2                VARCHAR(30),
    City                    VARCHAR(35),
    State_Region            VARCHAR(35),
    PostalCode              VARCHAR(20),
    Country                 VARCHAR(35)
);

CREATE TABLE TblFormOptions (
    FormName VARCHAR(64) NOT NULL UNIQUE,
    [Left]   INTEGER,
    [Top]    INTEGER,
    Height   INTEGER,
    Width    INTEGER
);

CREATE TABLE TblSSgridOptions (
    SSgridName VARCHAR(64) NOT NULL UNIQUE,
    Col0 SMALLINT, Col1 SMALLINT, Col2 SMALLINT, Col3 SMALLINT,
    Col4 SMALLINT, Col5 SMALLINT, Col6 SMALLINT
);

CREATE TABLE TblWebSites (
    Id         VARCHAR(50) NOT NULL UNIQUE,
    WebAddress VARCHAR(255) NOT NULL
);

-- Saved queries: opened by name, parameters written :Name, today from mv_today().
CREATE TABLE MvSavedQueries (
    Name    TEXT PRIMARY KEY COLLATE NOCASE,
    SqlText TEXT NOT NULL
);

-- The types of the saved queries' parameters, one row per parameter, as a PARAMETERS clause
-- declares them ("ReminderDays Short"): Short, Long, Double, DateTime, YesNo or Text.
CREATE TABLE MvQueryParameters (
    QueryName TEXT NOT NULL COLLATE NOCASE
              REFERENCES MvSavedQueries(Name) ON DELETE CASCADE,
    Name      TEXT NOT NULL COLLATE NOCASE,
    Type      TEXT NOT NULL,
    PRIMARY KEY (QueryName, Name)
);
