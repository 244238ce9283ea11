// The back end answers in Korean, the system's own texts; where the page
// speaks English it shows the English of those it knows. Phrases are
// replaced where they stand, so a text that nests another ("'a.txt' 업로드
// 실패: 읽기 오류: …") turns whole, and what the system itself adds (paths,
// its own error texts) stays as it is.
import { pageLang } from './lang';

type Row = readonly [RegExp, string];

// Longer phrases before the shorter ones they hold.
const ROWS: readonly Row[] = [
  [/작업을 끝내지 못했어요\./g, 'Could not finish the operation.'],
  [/저장 지점에 남길 이름·메일이 설정되지 않았어요\. 아래 칸에 이름과 메일을 넣고 다시 눌러 주세요\./g,
    'No name and e-mail are set for commits. Enter them below and press again.'],
  [/서버 로그인이 필요해요\. git 은 한 번 로그인해 두면 되고, SVN 은 TortoiseSVN 으로 한 번 받기를 해서 로그인해 주세요\./g,
    'The server needs a login. Log in once for git; for SVN, log in through one update.'],
  [/서버에 연결할 수 없어요\. 인터넷이나 VPN 을 확인해 주세요\./g, 'Cannot reach the server. Check the network or VPN.'],
  [/서버에 다른 사람이 올린 새 저장 지점이 있어요\. 먼저 '최신으로 받기'를 해 주세요\./g,
    "The server has new commits from someone else. Get the latest first."],
  [/폴더 안 파일들의 시점이 서로 달라요\. 먼저 '최신으로 받기'를 한 다음 다시 해 주세요\./g,
    'Files in this folder are at different revisions. Get the latest, then try again.'],
  [/받으려는 파일을 내가 고쳐 둔 상태라 받을 수 없어요\. 먼저 저장 지점을 만들거나 되돌려 주세요\./g,
    'Files to receive have local changes. Commit or discard them first.'],
  [/같은 파일을 다른 사람도 고쳤어요\(충돌\)\. 아래에서 파일마다 어느 쪽을 쓸지 골라 주세요\./g,
    'Someone else changed the same files (conflict). Choose a side for each file below.'],
  [/저장할 변경이 없어요\./g, 'There are no changes to commit.'],
  [/서버 쪽에 이 브랜치가 아직 없어요\. 먼저 '서버에 올리기'를 해 주세요\./g,
    'This branch is not on the server yet. Upload it first.'],
  [/저장 지점을 만들었어요 \(파일 (\d+)개\)\./g, 'Committed ($1 files).'],
  [/서버에 올렸어요 \(r(\d+), 파일 (\d+)개\)\./g, 'Uploaded to the server (r$1, $2 files).'],
  [/올릴 변경이 없었어요\./g, 'There was nothing to upload.'],
  [/'([^'\n]*)' 업로드 실패: /g, "Uploading '$1' failed: "],
  [/'([^'\n]*)' 다운로드 실패: /g, "Downloading '$1' failed: "],
  [/'([^'\n]*)' 저장 실패: /g, "Saving '$1' failed: "],
  [/'([^'\n]*)' 열기 실패: /g, "Opening '$1' failed: "],
  [/'([^'\n]*)' 추출 실패: /g, "Extracting '$1' failed: "],
  [/'([^'\n]*)' 생성 실패: /g, "Creating '$1' failed: "],
  [/'([^'\n]*)' 폴더 생성 실패: /g, "Creating the folder '$1' failed: "],
  [/원본 '([^'\n]*)' 삭제 실패: /g, "Deleting the source '$1' failed: "],
  [/원격 파일 열기 실패: /g, 'Opening the remote file failed: '],
  [/원격 파일 만들기 실패: /g, 'Creating the remote file failed: '],
  [/로컬 파일 열기 실패: /g, 'Opening the local file failed: '],
  [/로컬 파일 만들기 실패: /g, 'Creating the local file failed: '],
  [/아카이브 열기 실패: /g, 'Opening the archive failed: '],
  [/파일 열기 실패: /g, 'Opening the file failed: '],
  [/원격 쓰기 오류: /g, 'Remote write error: '],
  [/원격 닫기 실패: /g, 'Closing the remote file failed: '],
  [/읽기 오류: /g, 'Read error: '],
  [/쓰기 오류: /g, 'Write error: '],
  [/가져오기 실패: /g, 'Fetching failed: '],
  [/저장 실패: /g, 'Saving failed: '],
  [/폴더를 열 수 없습니다: /g, 'Cannot open the folder: '],
  [/^복사 실패 /g, 'Copy failed: '],
  [/^이동 실패 /g, 'Move failed: '],
  [/^삭제 실패 /g, 'Delete failed: '],
  [/이름 변경 실패: /g, 'Rename failed: '],
  [/폴더 생성 실패: /g, 'Creating the folder failed: '],
  [/파일 생성 실패: /g, 'Creating the file failed: '],
  [/링크 생성 실패: /g, 'Creating the link failed: '],
  [/메타를 읽을 수 없습니다: /g, 'Cannot read the comment and tags: '],
  [/메타를 저장할 수 없습니다: /g, 'Cannot save the comment and tags: '],
  [/대상 폴더가 존재하지 않습니다/g, 'The target folder does not exist'],
  [/비밀번호를 저장할 수 없습니다/g, 'The password cannot be saved'],
  [/바탕 화면 폴더를 찾을 수 없습니다/g, 'The desktop folder cannot be found'],
  [/^취소되었습니다$/g, 'Cancelled'],
];

/** A text of the back end in the page's language (Korean: as it came). */
export function shownBackendText(text: string): string {
  if (pageLang() === 'ko') return text;
  return ROWS.reduce((out, [pattern, english]) => out.replace(pattern, english), text);
}
