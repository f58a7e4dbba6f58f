-- Rows delivered with Memvora.mdb: the three pick lists and the greeting-card sites.

INSERT INTO TblLkpOccPreRel (Id, [Desc]) VALUES
('O', 'Birthday'), ('O', 'Anniversary'), ('O', 'Wedding anniversary'), ('O', 'Engagement'),
('O', 'Graduation'), ('O', 'Name day'), ('O', 'Memorial'), ('O', 'Retirement'), ('O', 'Work anniversary'),
('P', 'Mr.'), ('P', 'Mrs.'), ('P', 'Ms.'), ('P', 'Miss'), ('P', 'Dr.'), ('P', 'Prof.'), ('P', 'Rev.'),
('P', 'Sir'), ('P', 'Madam'),
('R', 'Family'), ('R', 'Friend'), ('R', 'Colleague'), ('R', 'Neighbour'), ('R', 'Business contact'),
('R', 'Client'), ('R', 'Doctor'), ('R', 'Classmate'), ('R', 'Club member');

INSERT INTO TblWebSites (Id, WebAddress) VALUES
('Kodak', 'https://www.kodakmoments.com/'),
('Blue Mountain', 'https://www.bluemountain.com/'),
('HallMark', 'https://www.hallmark.com/ecards/');
