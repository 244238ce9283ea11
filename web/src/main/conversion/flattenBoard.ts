// A board painted into one PNG for the picture conversion, its images read
// through the board image scheme; the painter loads on first use.
import { purImgUrl } from '../../api';
import type { PurBoard } from '../../board/purTypes';

export async function flattenBoard(board: PurBoard, opaque: boolean): Promise<string> {
  const { flattenPurToPng } = await import('../../board/flatten');
  return flattenPurToPng(board, (id) => purImgUrl(String(board.token), id), opaque);
}
